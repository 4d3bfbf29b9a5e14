#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/cli/cli_context.h"
#include "platform/fs/file_path.h"

namespace korvana {

// check, conflicts, show
std::vector<CliCommand> checkCommands();

// Prints the files of a package (label names it); an error notice and 1 when it cannot be read.
int printPackageFiles(CliContext& ctx, const std::optional<FilePath>& package, const std::string& label);

}  // namespace korvana
