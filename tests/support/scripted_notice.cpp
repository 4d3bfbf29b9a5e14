/*
 * Answers notices without a window: each call runs the hook, records the notice and returns a
 * result at once. One mutex guards the record and the queued answers.
 */
#include "support/scripted_notice.h"

namespace korvana::test {

int ScriptedNotice::showNotice(const std::string& text, NoticeIcon icon, NoticeButtons buttons,
                               const std::optional<std::string>& title) {
    const ShownNotice notice{text, icon, buttons, noticeTitle(title)};
    // Runs before the lock is taken, so the hook may call answer() or shown() without deadlock; an
    // answer queued here can serve this very notice.
    if (whileShown) whileShown(notice);
    std::lock_guard lock(mutex_);
    shown_.push_back(notice);
    // An Ok notice leaves the queue alone, so answers stay for real questions.
    if (buttons == NoticeButtons::Ok) return kResultOk;
    if (answers_.empty()) return kResultNo;
    const int result = answers_.front();
    answers_.pop_front();
    return result;
}

void ScriptedNotice::answer(int result) {
    std::lock_guard lock(mutex_);
    answers_.push_back(result);
}

std::vector<ShownNotice> ScriptedNotice::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

std::vector<std::string> ScriptedNotice::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& n : shown_) out.push_back(n.text);
    return out;
}

}  // namespace korvana::test
