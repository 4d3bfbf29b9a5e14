#pragma once
#include <vector>

#include "app/cli/cli_context.h"

namespace korvana {

inline constexpr std::size_t kLogLinesShown = 20;  // korvana log without -n

// log [-n N]: the last lines of the operation log.
std::vector<CliCommand> logCommands();

}  // namespace korvana
