#pragma once
// Starting other programs, without a shell in between: arguments are passed as they are.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

struct ProcessOutput {
    int exitStatus = -1;  // -1 when the program could not be started or did not exit normally
    std::string standardOutput;
};

// Runs argv[0] (looked up in PATH), waits for it and collects its standard output.
ProcessOutput runAndCapture(const std::vector<std::string>& argv);
// The standard output without the line breaks that end it: a program's one-line answer.
std::string answerLine(const ProcessOutput& output);
// Starts argv[0] (looked up in PATH) and does not wait. Returns whether it started.
bool startDetached(const std::vector<std::string>& argv);
// The same, with "NAME=value" entries added to (or replacing those of) the environment.
// whenEnded, when given, runs on a thread of ours once the program has ended (if we still run).
bool startDetached(const std::vector<std::string>& argv, const std::vector<std::string>& environmentChanges,
                   std::function<void()> whenEnded = {});
// Whether a program of that name is found in PATH.
bool programInPath(const std::string& name);

}  // namespace korvana
