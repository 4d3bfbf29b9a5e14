#pragma once
// The notice of the window and its jobs: errors become the result of the job's log line.
#include "platform/log/operation_log.h"
#include "state/notice.h"

namespace korvana {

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
