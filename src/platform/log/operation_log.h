#pragma once
// platform/log owns the operation log: one line per change to the game folder or network request.
// It never changes what an operation does: a log that cannot be written fails nothing.
//
// The operation log: one line for every operation that changes the game folder or talks to the
// network, from the window and the commands alike, for the user's bug reports.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

inline constexpr std::uintmax_t kOperationLogLimit = 1 << 20;  // then one older copy is kept

// $XDG_STATE_HOME/korvana/korvana.log, else ~/.local/state/korvana/korvana.log.
std::filesystem::path operationLogPath();

// "TIME<TAB>OPERATION<TAB>ARGUMENTS<TAB>RESULT<TAB>DURATION": the time as
// "2026-12-14 17:45:03 +0800", arguments separated by blanks (one holding a blank in double
// quotes), the duration as "0.250s". Tabs, line breaks and other control characters in a field
// are written as \xNN, and long fields are cut, so that every operation stays one line.
std::string operationLogLine(const std::tm& time, const std::string& operation,
                             const std::vector<std::string>& arguments, const std::string& result,
                             std::chrono::milliseconds duration);

// One operation from its start to its end, written when it ends: the result given to finish(),
// else the first error noted meanwhile on its thread (or a thread that joined it), else "成功".
// A log that cannot be written changes nothing for the operation.
class LoggedOperation {
public:
    LoggedOperation(std::string operation, std::vector<std::string> arguments);
    ~LoggedOperation();
    LoggedOperation(const LoggedOperation&) = delete;
    LoggedOperation& operator=(const LoggedOperation&) = delete;
    void finish(std::string result) { result_ = std::move(result); }

    // While it lives, errors noted on the calling thread belong to the operation too: for work
    // it hands to threads of its own.
    class Joined {
    public:
        explicit Joined(LoggedOperation& operation);
        ~Joined();
        Joined(const Joined&) = delete;
        Joined& operator=(const Joined&) = delete;

    private:
        LoggedOperation* outer_;
    };

private:
    friend void noteOperationError(const std::string& text);
    std::mutex mutex_;  // the first error may come from a joined thread
    std::string operation_;
    std::vector<std::string> arguments_;
    std::optional<std::string> result_;
    std::optional<std::string> firstError_;
    std::tm started_{};
    std::chrono::steady_clock::time_point clock_;
    LoggedOperation* outer_ = nullptr;
};

// An error shown on this thread: the result of the operation running on it, if any.
void noteOperationError(const std::string& text);

}  // namespace korvana
