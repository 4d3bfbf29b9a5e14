#pragma once
#include <vector>

#include "app/cli/cli_context.h"

namespace korvana {

// library [add|mount|unmount|delete|assign|unassign|picture|stamp|export|repair ...], about
std::vector<CliCommand> libraryCommands();

}  // namespace korvana
