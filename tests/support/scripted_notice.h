#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "state/notice.h"

namespace korvana::test {

struct ShownNotice {
    std::string text;
    NoticeIcon icon;
    NoticeButtons buttons;
    std::string title;
};

// Records every notice and answers questions from a queue (No when the queue is empty).
class ScriptedNotice : public Notice {
public:
    int showNotice(const std::string& text, NoticeIcon icon, NoticeButtons buttons,
                   const std::optional<std::string>& title) override;
    void answer(int result);  // queues the answer to the next question
    std::vector<ShownNotice> shown() const;
    std::vector<std::string> texts() const;
    // Runs while a notice is up, before it is answered: what the player does meanwhile.
    std::function<void(const ShownNotice&)> whileShown;

private:
    mutable std::mutex mutex_;
    std::deque<int> answers_;
    std::vector<ShownNotice> shown_;
};

}  // namespace korvana::test
