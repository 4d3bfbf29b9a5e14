/*
 * Writes one tab-separated line to the log when a LoggedOperation is destroyed, with its
 * arguments, result and duration. A thread-local pointer names the operation running on the
 * current thread; each new operation saves the pointer it displaces and puts it back at its end,
 * so operations can nest. noteOperationError follows that pointer to record an error.
 */
#include "platform/log/operation_log.h"

#include <cstdio>

#include "platform/desktop/environment.h"
#include "platform/log/log_file.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

constexpr std::size_t kFieldLimit = 2000;  // bytes of one field; a line stays far below the limit

// A new thread starts with null here, so errors noted on it are dropped until it constructs a
// Joined or an operation of its own.
thread_local LoggedOperation* runningOperation = nullptr;

// One field of a line: nothing a terminal obeys (a reader runs `korvana log` or cat), no tab or
// line break of its own, and not longer than the limit.
std::string field(const std::string& text) {
    const std::string out = escapedControls(text, LineBreaks::Escaped);
    if (out.size() <= kFieldLimit) return out;
    // If a three-byte character fills bytes 1999 to 2001, the cut moves back from 2000 to 1999 and
    // drops it whole.
    std::size_t cut = kFieldLimit;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // a whole character
    return out.substr(0, cut) + "…";
}

std::string joinedArguments(const std::vector<std::string>& arguments) {
    std::string joined;
    for (const std::string& argument : arguments) {
        if (!joined.empty()) joined += ' ';
        // An empty argument is quoted too, or it would vanish from the line: {"a b", "", "c"}
        // becomes "a b" "" c.
        joined += argument.empty() || argument.find(' ') != std::string::npos ? "\"" + argument + "\"" : argument;
    }
    return joined;
}

}  // namespace

std::filesystem::path operationLogPath() {
    const std::filesystem::path folder = userStateFolder();
    // An empty path means there is no state folder; the destructor then writes nothing.
    return folder.empty() ? folder : folder / "korvana.log";
}

std::string operationLogLine(const std::tm& time, const std::string& operation,
                             const std::vector<std::string>& arguments, const std::string& result,
                             std::chrono::milliseconds duration) {
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &time);
    char seconds[32];
    // Zero-padded to three digits, so 1050 ms reads "1.050s" and not "1.50s".
    std::snprintf(seconds, sizeof seconds, "%lld.%03llds", static_cast<long long>(duration.count() / 1000),
                  static_cast<long long>(duration.count() % 1000));
    return std::string(stamp) + "\t" + field(operation) + "\t" + field(joinedArguments(arguments)) + "\t" +
           field(result) + "\t" + seconds;
}

LoggedOperation::LoggedOperation(std::string operation, std::vector<std::string> arguments)
    : operation_(std::move(operation)), arguments_(std::move(arguments)), started_(currentLocalTime()),
      clock_(std::chrono::steady_clock::now()), outer_(runningOperation) {
    runningOperation = this;
}

LoggedOperation::~LoggedOperation() {
    // Restores what the constructor saved, so nested operations must end in reverse order, on the
    // thread that began them.
    runningOperation = outer_;
    const auto duration =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clock_);
    std::string result;
    {
        std::lock_guard lock(mutex_);
        // A result given to finish wins even when an error was noted.
        result = result_ ? *result_ : firstError_ ? "失败：" + *firstError_ : "成功";
    }
    const std::filesystem::path log = operationLogPath();
    if (!log.empty()) appendLogLine(log, operationLogLine(started_, operation_, arguments_, result, duration), kOperationLogLimit);
}

// The operation must outlive this object, which has to be destroyed on the thread that made it.
LoggedOperation::Joined::Joined(LoggedOperation& operation) : outer_(runningOperation) { runningOperation = &operation; }

LoggedOperation::Joined::~Joined() { runningOperation = outer_; }

void noteOperationError(const std::string& text) {
    if (!runningOperation) return;
    std::lock_guard lock(runningOperation->mutex_);
    // Later errors are dropped; the first one stays the result.
    if (!runningOperation->firstError_) runningOperation->firstError_ = text;
}

}  // namespace korvana
