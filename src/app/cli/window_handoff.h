#pragma once
// The command line alone does not load the drawing libraries: a window, and the demo folder
// whose pictures are drawn, are handed to korvana-window, which runs the same command line with
// them.
#include <filesystem>
#include <vector>

namespace korvana {

// Where korvana-window is looked for: beside this program (as built), then in
// ../libexec/korvana (as installed).
std::vector<std::filesystem::path> windowProgramPlaces();

// Becomes korvana-window with the same arguments. Returns only when that fails: the message is
// printed and the exit status returned.
int handToWindowProgram(char** argv);

}  // namespace korvana
