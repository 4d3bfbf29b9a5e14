#pragma once
// The notice call: every message and question of the program goes through it.
#include <optional>
#include <string>
#include <vector>

namespace korvana {

enum class NoticeIcon { None, Information, Warning, Error, Question };

enum class NoticeButtons : int {
    Ok = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
};

enum NoticeResult : int {
    kResultOk = 0,
    kResultCancel = 1,  // also the answer when the notice is closed without a button
    kResultAbort = 2,
    kResultRetry = 3,
    kResultIgnore = 4,
    kResultYes = 5,
    kResultNo = 6,
};

inline constexpr const char* kDefaultNoticeTitle = "提示：";
// Said by every command that needs the game folder when none is set.
inline constexpr const char* kNoGameFolderText = "请先设置游戏路径！";

class Notice {
public:
    virtual ~Notice() = default;
    // Modal: returns when the user has answered. No title means kDefaultNoticeTitle.
    virtual int showNotice(const std::string& text, NoticeIcon icon, NoticeButtons buttons,
                           const std::optional<std::string>& title) = 0;
};

inline std::string noticeTitle(const std::optional<std::string>& title) {
    return title ? *title : std::string(kDefaultNoticeTitle);
}

// Shows text with one OK button and no title.
inline void tell(Notice& notice, const std::string& text, NoticeIcon icon) {
    notice.showNotice(text, icon, NoticeButtons::Ok, std::nullopt);
}

// Asks a yes/no question; only Yes counts as yes, closing the box included.
inline bool ask(Notice& notice, const std::string& text, NoticeIcon icon,
                const std::optional<std::string>& title = std::nullopt) {
    return notice.showNotice(text, icon, NoticeButtons::YesNo, title) == kResultYes;
}

// Keeps what an operation tells during its file work and shows it when it goes out of scope.
// Declared before the operation's FileWork, it shows its notices after the folder's lock is
// released, so that no player's pause at a message holds the folder. Messages only: a question
// cannot wait, and one asked through it is declined.
class NoticesAfterWork final : public Notice {
public:
    explicit NoticesAfterWork(Notice& target) : target_(target) {}
    ~NoticesAfterWork() override {
        for (const Held& held : held_) target_.showNotice(held.text, held.icon, held.buttons, held.title);
    }
    NoticesAfterWork(const NoticesAfterWork&) = delete;
    NoticesAfterWork& operator=(const NoticesAfterWork&) = delete;

    int showNotice(const std::string& text, NoticeIcon icon, NoticeButtons buttons,
                   const std::optional<std::string>& title) override {
        held_.push_back({text, icon, buttons, title});
        return buttons == NoticeButtons::Ok ? kResultOk : kResultCancel;
    }

private:
    struct Held {
        std::string text;
        NoticeIcon icon;
        NoticeButtons buttons;
        std::optional<std::string> title;
    };
    Notice& target_;
    std::vector<Held> held_;
};

}  // namespace korvana
