#include "app/window_notice.h"

#include "toolkit/message_box.h"

namespace korvana {

int messageBoxIcon(NoticeIcon icon) {
    switch (icon) {
    case NoticeIcon::Information: return MB_ICONINFORMATION;
    case NoticeIcon::Warning: return MB_ICONWARNING;
    case NoticeIcon::Error: return MB_ICONERROR;
    case NoticeIcon::Question: return MB_ICONQUESTION;
    default: return 0;
    }
}

void WindowNotice::windowShown() {
    shown_ = true;
    shown_.notify_all();
}

void WindowNotice::close() {
    *closed_ = true;
    windowShown();  // nobody waits for a window that will not come
}

int WindowNotice::showNotice(const std::string& text, NoticeIcon icon, NoticeButtons buttons,
                             const std::optional<std::string>& title) {
    MessageBoxOptions options;
    options.buttons = static_cast<int>(buttons);
    options.title = title;
    options.icon = messageBoxIcon(icon);
    options.centreOnOwner = true;  // over the window, wherever it stands
    options.showEffect = 7;
    options.closeEffect = 2;
    WindowId owner = owner_;
    auto closed = closed_;
    if (!host_.onWindowThread()) shown_.wait(false);
    if (*closed) return kResultCancel;
    // A box opened for another thread runs its modal loop on the window thread.
    return host_.call([owner, text, options, closed] {
        return *closed ? static_cast<int>(kResultCancel) : Ex_MessageBox(owner, text, options);
    });
}

}  // namespace korvana
