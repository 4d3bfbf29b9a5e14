/*
 * Reports what keeps xdg-open from being used here, and starts it for web addresses without making
 * that check itself.
 */
#include "platform/desktop/desktop_opener.h"

#include "platform/desktop/environment.h"
#include "platform/desktop/process.h"
#include "platform/text/text.h"

namespace korvana {

std::optional<std::string> desktopOpenerProblem() {
    if (!hasDisplay()) return "没有图形桌面（DISPLAY 和 WAYLAND_DISPLAY 都没有设置）";
    if (!programInPath("xdg-open")) return "找不到 xdg-open（请安装 xdg-utils）";
    return std::nullopt;
}

bool openAddressInBrowser(const std::string& url) {
    if (!startsWithIgnoringCase(url, "http://") && !startsWithIgnoringCase(url, "https://")) return false;
    // True means only that xdg-open was started; its exit status is not looked at.
    return startDetached({"xdg-open", url});
}

}  // namespace korvana
