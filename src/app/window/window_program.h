#pragma once
// The program with its window: korvana without a command.
#include <optional>
#include <string>
#include <vector>

namespace korvana {

// --game DIR and --config FILE as for the commands (absolute paths); demo when the folder is the
// demo's; --scale N (already checked); files to add to the library (absolute paths). Returns the
// exit status.
int runWindowProgram(const std::optional<std::string>& gameFolder, const std::optional<std::string>& configFile,
                     bool demo, const std::optional<std::string>& scale, const std::vector<std::string>& files);

}  // namespace korvana
