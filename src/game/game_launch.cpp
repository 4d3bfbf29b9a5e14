/*
 * Checks that a game folder is set and the launcher exists, then hands both paths to the given
 * start function and passes on its failure text.
 */
#include "game/game_launch.h"

#include "game/game_root.h"
#include "platform/fs/files.h"
#include "state/notice.h"

namespace korvana {

std::string launchGame(const WindowState& state, const GameProgramStart& start) {
    const std::string root = gameRoot(state);
    const auto launcher = gameFile(state, kGameLauncherPath);
    if (root.empty() || !launcher) return kNoGameFolderText;
    if (!fileExists(*launcher)) return "找不到 " + launcher->string();
    return start(*launcher, root).failure;
}

}  // namespace korvana
