#pragma once
#include <vector>

#include "app/cli/cli_context.h"

namespace korvana {

// history [--json]: the restore points; undo [N]: back to the state before the last N operations.
std::vector<CliCommand> historyCommands();

}  // namespace korvana
