#pragma once
// The notice call: every message and question of the program goes through it.
#include <optional>
#include <string>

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

}  // namespace korvana
