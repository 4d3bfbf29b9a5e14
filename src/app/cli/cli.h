#pragma once
#include <optional>
#include <string>
#include <vector>

#include "demo/demo_folder.h"

namespace korvana {

// What only the program that draws has: its window, and the demo folder, whose pictures it draws.
struct DrawingParts {
    int (*runWindow)(const std::optional<std::string>& gameFolder, const std::optional<std::string>& configFile,
                     bool demo, const std::optional<std::string>& scale, const std::vector<std::string>& files);
    DemoFolder (*prepareDemo)(bool reset);
};

// The command-line front end: korvana [--game DIR] [--config FILE] [--yes|--no] COMMAND ...
// Without drawing parts, what needs them is handed to the program that has them.
int runCommandLine(int argc, char** argv, const DrawingParts* drawing);

}  // namespace korvana
