#pragma once
#include <vector>

#include "app/cli/cli_context.h"

namespace korvana {

// __complete items CATEGORY | __complete packages: the names the bash completion offers, one a
// line, read from the game folder as it stands. Not listed in the usage.
std::vector<CliCommand> completionCommands();

}  // namespace korvana
