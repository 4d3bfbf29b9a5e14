#pragma once
#include <sys/types.h>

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
// input from /dev/null, in workingFolder when one is given.
ProgramRun runKorvana(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
                      const std::filesystem::path& workingFolder = {});

// The same for another program (a copy of korvana elsewhere, korvana-window).
ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {}, const std::filesystem::path& workingFolder = {});

// Runs it on a terminal of its own (script(1)) that types input; out holds everything the
// terminal showed, the echoed input included.
ProgramRun runKorvanaOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                                const std::string& input);

// Starts the korvana binary with the arguments, every standard stream on /dev/null, and returns
// at once with its pid (-1 when it could not start). The caller waits for it. environment:
// "NAME=value" sets a variable, "NAME" alone removes it.
pid_t startKorvana(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

// The number of a process that has ended: it names no process until the system reuses it.
pid_t endedProcess();

// Whether a program's output holds the text.
inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace korvana::test
