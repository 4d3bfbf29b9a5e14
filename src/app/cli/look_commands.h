#pragma once
// The look commands: save what is mounted under a name, list, show, apply, rename and delete.
#include <vector>

#include "app/cli/cli_context.h"

namespace korvana {

std::vector<CliCommand> lookCommands();

}  // namespace korvana
