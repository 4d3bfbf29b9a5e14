#pragma once
#include <vector>

#include "app/cli/cli_context.h"

namespace korvana {

// __complete items CATEGORY | __complete packages: the names the bash completion offers, each
// ended by a NUL, read from the game folder as it stands. Not listed in the usage. It only reads:
// a completion runs at every Tab, and must not change the folder a command is about to work on.
inline constexpr const char* kCompleteCommand = "__complete";
std::vector<CliCommand> completionCommands();

}  // namespace korvana
