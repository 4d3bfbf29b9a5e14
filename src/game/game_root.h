#pragma once
// Game paths of the current run: the text of gameFolderEdit, read afresh at every use.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/file_path.h"
#include "state/window_state.h"

namespace korvana {

// The current gameRoot: the text of gameFolderEdit; may be empty.
std::string gameRoot(const WindowState& state);
// gameRoot followed by a relative path such as "\Game\ClientZips.txt"; nullopt without a folder.
std::optional<FilePath> gameFile(const WindowState& state, std::string_view relative);
bool gameFileExists(const WindowState& state, std::string_view relative);

}  // namespace korvana
