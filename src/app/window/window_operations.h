#pragma once
// The window's jobs as the operation log names them: the command that does the same, and what
// it works on.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/window_state.h"

namespace korvana {

struct WindowOperation {
    std::string name;  // as the command line names it: "mount", "library add", ...
    std::vector<std::string> arguments;
};

// The operation of the job with this key, read from the state as the job starts; nullopt for
// jobs that neither change the game folder nor ask the network (refresh, export, launch, ...).
// The key of a look job: the look command's arguments, kept apart by a tab (which no name holds).
std::string lookOperationKey(const std::vector<std::string>& arguments);

std::optional<WindowOperation> windowOperation(std::string_view key, const WindowState& state);
// The name of the restore point the job takes; empty for jobs that take none.
std::string windowRestorePointName(std::string_view key, const WindowState& state);

}  // namespace korvana
