#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace korvana::test {

struct ProgramRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs the korvana binary with the arguments and extra environment ("NAME=value"), standard
// input from /dev/null.
ProgramRun runKorvana(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

}  // namespace korvana::test
