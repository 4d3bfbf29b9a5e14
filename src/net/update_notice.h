#pragma once
// The update notice page, the remote download switch and the update checks.
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <thread>

#include "net/net_services.h"
#include "platform/fs/game_operation.h"
#include "state/window_state.h"

namespace korvana {

// Markers of the notice page's fields: each value stands between its left and right marker.
struct NoticeMarkers {
    const char* left;
    const char* right;
};
inline constexpr NoticeMarkers kLatestVersionField{"最新版本：", "：最新版本"};
inline constexpr NoticeMarkers kUpdateSummaryField{"更新摘要：", "：更新摘要"};
inline constexpr NoticeMarkers kManualSwitchField{"手动下载开关：", "：手动下载开关"};
inline constexpr NoticeMarkers kFullPackagePageField{"无法下载获取完整美化包", "无法下载获取完整美化包"};
inline constexpr NoticeMarkers kManualPageField{"无法下载获取手动下载", "无法下载获取手动下载"};
inline constexpr NoticeMarkers kPatchPageField{"无法下载获取手动下载补丁", "无法下载获取手动下载补丁"};
inline constexpr NoticeMarkers kUiPreviewsField{"界面美化：", "：界面美化"};
inline constexpr NoticeMarkers kOtherPreviewsField{"界面美化1：", "：界面美化1"};

inline constexpr const char* kNoServerChosen = "暂未选择大区";

// The notice page as text; empty when it cannot be read or is not valid UTF-8 with GBK forms.
// The notice page, or why it could not be read (no address set, or the request's failure).
struct NoticePageReading {
    std::string page;
    std::string failure;
};
NoticePageReading readNoticePage(const NetSettings& settings);
std::string fetchNoticePage(const NetSettings& settings);
std::string noticeField(std::string_view page, NoticeMarkers markers);

// The switch page's value between "限制：" and the next "-"; "0" allows downloads.
bool switchPageAllows(std::string_view page);

struct SwitchReading {
    bool allowed = false;
    std::string why;  // what was read, in Chinese
};
// Fetches the remote switch page and reads its value.
SwitchReading fetchRemoteSwitch(const NetSettings& settings);
// Once at start: sets downloadsAllowed from the remote switch page.
void readRemoteSwitch(WindowState& state, const NetSettings& settings);

// Click handler of "检测更新".
void checkForUpdate(WindowState& state, const NetServices& services);

// The start-up update check with its first-start bookkeeping in into.ini. gameFolderWhenKnown
// returns the game folder once it is settled; nothing below it is touched before.
using GameFolderWhenKnown = std::function<GameOperation()>;
void runStartupUpdateCheck(WindowState& state, const NetServices& services, const GameFolderWhenKnown& gameFolderWhenKnown);

// Starts the start-up update check on a thread of its own. When no game folder is known yet it
// waits for detectionFinished (set once the game-folder detection has ended): its operation on the
// game folder starts then. The caller joins the thread before the state goes away.
std::thread startStartupUpdateCheck(WindowState& state, NetServices services,
                                    std::shared_future<void> detectionFinished);

}  // namespace korvana
