#pragma once
#include <vector>

#include "app/cli/cli_context.h"

namespace korvana {

// categories, items, mount, restore, reset, delete-packages
std::vector<CliCommand> mountCommands();

}  // namespace korvana
