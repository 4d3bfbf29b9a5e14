#pragma once
// The operation log: one line for every operation that changes the game folder or talks to the
// network, from the window and the commands alike, for the user's bug reports.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "state/notice.h"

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
// else the first error notice shown on this thread meanwhile (noteOperationError), else "成功".
// A log that cannot be written changes nothing for the operation.
class LoggedOperation {
public:
    LoggedOperation(std::string operation, std::vector<std::string> arguments);
    ~LoggedOperation();
    LoggedOperation(const LoggedOperation&) = delete;
    LoggedOperation& operator=(const LoggedOperation&) = delete;
    void finish(std::string result) { result_ = std::move(result); }

private:
    friend void noteOperationError(const std::string& text);
    std::string operation_;
    std::vector<std::string> arguments_;
    std::optional<std::string> result_;
    std::optional<std::string> firstError_;
    std::tm started_{};
    std::chrono::steady_clock::time_point clock_;
    LoggedOperation* outer_ = nullptr;
};

// An error notice shown on this thread: the result of the operation running on it, if any.
void noteOperationError(const std::string& text);

// Shows every notice through another, noting errors for the operation of the calling thread.
class OperationNotice : public Notice {
public:
    explicit OperationNotice(Notice& shown) : shown_(shown) {}
    int showNotice(const std::string& text, NoticeIcon icon, NoticeButtons buttons,
                   const std::optional<std::string>& title) override {
        if (icon == NoticeIcon::Error) noteOperationError(text);
        return shown_.showNotice(text, icon, buttons, title);
    }

private:
    Notice& shown_;
};

}  // namespace korvana
