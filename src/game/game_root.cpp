/*
 * Resolves paths against the folder text held in the state, and stores nothing itself, so a
 * changed folder counts from the next call.
 */
#include "game/game_root.h"

#include "platform/fs/files.h"
#include "platform/fs/game_path.h"

namespace korvana {

std::string gameRoot(const WindowState& state) { return state.gameFolderEdit.get(); }

std::optional<FilePath> gameFile(const WindowState& state, std::string_view relative) {
    return resolveGamePath(gameRoot(state), relative);
}

bool gameFileExists(const WindowState& state, std::string_view relative) {
    const auto path = gameFile(state, relative);
    return path && fileExists(*path);
}

}  // namespace korvana
