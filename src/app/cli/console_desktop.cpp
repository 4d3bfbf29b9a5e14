/*
 * Opens paths and web addresses for commands and reports the outcome. Both public openers hand a
 * start function to open, which first asks whether the desktop can open anything, then starts it,
 * and turns either failure into an error notice.
 */
#include "app/cli/console_desktop.h"

#include <iostream>

#include "app/cli/console_notice.h"
#include "platform/desktop/desktop_opener.h"
#include "platform/wine/launch.h"

namespace korvana {

bool ConsoleDesktop::openWithAssociatedProgram(const std::filesystem::path& path) {
    // The lambda may capture by reference because open calls it before returning.
    return open(path.string(), [&] { return xdg_->openWithAssociatedProgram(path); });
}

bool ConsoleDesktop::openAddress(const std::string& address) {
    return open(address, [&] { return openAddressInBrowser(address); });
}

bool ConsoleDesktop::open(const std::string& what, const std::function<bool()>& start) {
    if (const auto problem = desktopOpenerProblem()) {
        tell(notice_, "无法打开“" + what + "”：" + *problem, NoticeIcon::Error);
        return false;
    }
    if (!start()) {
        tell(notice_, "无法打开“" + what + "”：xdg-open 无法启动", NoticeIcon::Error);
        return false;
    }
    std::cout << "[打开] " << shownValue(what) << std::endl;
    return true;
}

}  // namespace korvana
