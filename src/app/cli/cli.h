#pragma once

namespace korvana {

// The command-line front end: korvana [--game DIR] [--config FILE] [--yes|--no] COMMAND ...
int runCommandLine(int argc, char** argv);

}  // namespace korvana
