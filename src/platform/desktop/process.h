#pragma once
// Starting other programs, without a shell in between: arguments are passed as they are.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

struct ProcessOutput {
    int exitStatus = -1;  // -1 when the program could not be started or did not exit normally
    std::string standardOutput;
};

// Runs argv[0] (looked up in PATH), waits for it and collects its standard output, and its
// standard error in the same text when withErrors.
ProcessOutput runAndCapture(const std::vector<std::string>& argv, bool withErrors = false);
// The standard output without the line breaks that end it: a program's one-line answer.
std::string answerLine(const ProcessOutput& output);
// Starts argv[0] (looked up in PATH) and does not wait. Returns whether it started.
bool startDetached(const std::vector<std::string>& argv);
// The same, with "NAME=value" entries added to (or replacing those of) the environment.
// whenEnded, when given, runs on a thread of ours once the program has ended (if we still run).
bool startDetached(const std::vector<std::string>& argv, const std::vector<std::string>& environmentChanges,
                   std::function<void()> whenEnded = {});
// Replaces this process by the program at that path with these arguments (argv[0] as given).
// Returns only when that fails, with the errno of the failure.
int replaceProcess(const std::filesystem::path& program, char** argv);
// Whether a program of that name is found in PATH.
bool programInPath(const std::string& name);
// Its path, from the first folder of PATH that holds it.
std::optional<std::filesystem::path> findProgramInPath(const std::string& name);

// What a program did in the first moments after its start.
struct ProcessWatch {
    bool started = false;
    bool exited = false;   // it ended while it was watched
    int exitStatus = -1;   // when it ended: its exit status, -1 when a signal ended it
    std::string output;    // what it wrote to standard output and error while it was watched
};
// Starts argv[0] (looked up in PATH) in workingFolder with the environment changes, its output
// into a pipe, and watches it until it ends, until `period` has passed, or until stopEarly says
// so of its output. A program still running then runs on unwatched, and what it (or a program it
// started) writes from then on goes to a reader of its own that throws it away and outlives us.
// whenEnded, when given, runs once the program has ended: at once when that was during the
// watch, else on a thread of ours (if we still run). inheritedFd, when not -1, stays open in the
// program under the same number.
ProcessWatch startAndWatch(const std::vector<std::string>& argv, const std::vector<std::string>& environmentChanges,
                           const std::filesystem::path& workingFolder, std::chrono::milliseconds period,
                           const std::function<bool(std::string_view)>& stopEarly,
                           std::function<void()> whenEnded = {}, int inheritedFd = -1);

}  // namespace korvana
