#include "platform/desktop/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace korvana {
namespace {

std::vector<char*> argumentPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The started program runs on; a thread collects its exit so that it leaves no zombie.
void reapInBackground(pid_t pid, std::function<void()> whenEnded) {
    std::thread([pid, whenEnded = std::move(whenEnded)] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (whenEnded) whenEnded();
    }).detach();
}

// The program's environment with each "NAME=value" of the changes replacing its namesake.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const bool replaced = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
            return variable.substr(0, variable.find('=') + 1) == change.substr(0, change.find('=') + 1);
        });
        if (!replaced) variables.emplace_back(variable);
    }
    variables.insert(variables.end(), changes.begin(), changes.end());
    return variables;
}

// What a watched program may write while it is watched that we keep; more is read and dropped.
constexpr size_t kWatchedOutputLimit = 1 << 20;

// What the program writes after the watch goes to a reader that throws it away: cat, in a
// session of its own so that it outlives us and the terminal's signals, ending once the last
// writer has closed the pipe. A file would grow for as long as the game runs, and a pipe
// without a reader would break its writes. When cat cannot start, a thread of ours reads on.
void discardTheRest(int readEnd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, readEnd, STDIN_FILENO);
    // Nothing of ours: a terminal or pipe we write to would stay open for as long as the game runs.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const std::vector<std::string> argv{"cat"};
    auto args = argumentPointers(argv);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, "/bin/cat", &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) {
        ::close(readEnd);
        reapInBackground(pid, {});
        return;
    }
    std::thread([readEnd] {
        char buffer[4096];
        while (true) {
            const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR)) break;
        }
        ::close(readEnd);
    }).detach();
}

}  // namespace

std::optional<std::filesystem::path> findProgramInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return std::filesystem::path(candidate);
    }
    return std::nullopt;
}

bool programInPath(const std::string& name) { return findProgramInPath(name).has_value(); }

ProcessOutput runAndCapture(const std::vector<std::string>& argv, bool withErrors) {
    ProcessOutput result;
    if (argv.empty()) return result;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (withErrors) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    auto args = argumentPointers(argv);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return result;
    }
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.standardOutput.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string answerLine(const ProcessOutput& output) {
    std::string line = output.standardOutput;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

bool startDetached(const std::vector<std::string>& argv) { return startDetached(argv, {}); }

bool startDetached(const std::vector<std::string>& argv, const std::vector<std::string>& environmentChanges,
                   std::function<void()> whenEnded) {
    if (argv.empty()) return false;
    auto args = argumentPointers(argv);
    const std::vector<std::string> variables = environmentWith(environmentChanges);
    auto envp = argumentPointers(variables);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), envp.data()) != 0) return false;
    reapInBackground(pid, std::move(whenEnded));
    return true;
}

int replaceProcess(const std::filesystem::path& program, char** argv) {
    ::execv(program.c_str(), argv);
    return errno;
}

ProcessWatch startAndWatch(const std::vector<std::string>& argv, const std::vector<std::string>& environmentChanges,
                           const std::filesystem::path& workingFolder, std::chrono::milliseconds period,
                           const std::function<bool(std::string_view)>& stopEarly, std::function<void()> whenEnded,
                           int inheritedFd) {
    ProcessWatch watch;
    if (argv.empty()) return watch;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return watch;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    // onto itself: the copy in the program loses close-on-exec
    if (inheritedFd >= 0) posix_spawn_file_actions_adddup2(&actions, inheritedFd, inheritedFd);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    auto args = argumentPointers(argv);
    const std::vector<std::string> variables = environmentWith(environmentChanges);
    auto envp = argumentPointers(variables);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    const int output = pipeFds[0];
    if (rc != 0) {
        ::close(output);
        return watch;
    }
    watch.started = true;
    bool allClosed = false;  // every writer has closed the pipe
    // Reads what has come, waiting up to `wait` for it; false when nothing came.
    const auto readOutput = [&](int wait) {
        pollfd ready{output, POLLIN, 0};
        if (allClosed || ::poll(&ready, 1, wait) <= 0) return false;
        char buffer[65536];
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n == 0) allClosed = true;
        if (n > 0 && watch.output.size() < kWatchedOutputLimit) watch.output.append(buffer, static_cast<size_t>(n));
        return n > 0 || (n < 0 && errno == EINTR);
    };
    const auto deadline = std::chrono::steady_clock::now() + period;
    while (true) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            while (readOutput(0)) {
            }
            watch.exited = true;
            watch.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (whenEnded) whenEnded();
            break;
        }
        if ((stopEarly && stopEarly(watch.output)) || std::chrono::steady_clock::now() >= deadline) {
            reapInBackground(pid, std::move(whenEnded));
            break;
        }
        readOutput(20);
    }
    // Programs it started may still write.
    if (allClosed) ::close(output);
    else discardTheRest(output);
    return watch;
}

}  // namespace korvana
