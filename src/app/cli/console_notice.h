#pragma once
// Notices of the command-line front end: printed as "[title] text", errors on standard error;
// questions answered by --yes / --no, asked on a terminal, and No otherwise.
#include <mutex>
#include <optional>

#include "state/notice.h"

namespace korvana {

class ConsoleNotice : public Notice {
public:
    // answer: the preset answer of --yes (true) / --no (false), or none.
    explicit ConsoleNotice(std::optional<bool> answer) : answer_(answer) {}
    int showNotice(const std::string& text, NoticeIcon icon, NoticeButtons buttons,
                   const std::optional<std::string>& title) override;
    bool sawError() const;
    std::string firstError() const;  // the text of the first error notice, empty before one

private:
    mutable std::mutex mutex_;
    std::optional<bool> answer_;
    bool sawError_ = false;
    std::string firstError_;
};

}  // namespace korvana
