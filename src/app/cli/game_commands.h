#pragma once
#include <vector>

#include "app/cli/cli_context.h"

namespace korvana {

// status, game-folder, launch
std::vector<CliCommand> gameFolderCommands();

}  // namespace korvana
