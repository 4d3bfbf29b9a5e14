#pragma once
// The notice call of the window program: every notice is the drawn message box, shown on the
// window thread; a worker thread that calls it waits for its own answer.
#include <atomic>
#include <memory>

#include "platform/host/host.h"
#include "state/notice.h"

namespace korvana {

class WindowNotice : public Notice {
public:
    WindowNotice(Host& host, WindowId owner) : host_(host), owner_(owner) {}
    int showNotice(const std::string& text, NoticeIcon icon, NoticeButtons buttons,
                   const std::optional<std::string>& title) override;
    // Notices of other threads wait until the window stands on the screen, so that they appear
    // over it rather than alone on the desktop.
    void windowShown();
    // Once the window is going away, notices are answered with Cancel (No) without showing.
    void close();

private:
    Host& host_;
    WindowId owner_;
    std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> shown_{false};
};

// The message box's icon code for a notice icon.
int messageBoxIcon(NoticeIcon icon);

}  // namespace korvana
