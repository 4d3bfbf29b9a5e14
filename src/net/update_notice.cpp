#include "net/update_notice.h"

#include "net/http_request.h"
#include "net/text_extract.h"
#include "platform/fs/files.h"
#include "platform/fs/game_path.h"
#include "platform/text/ini.h"

namespace korvana {
namespace {

constexpr const char* kFirstStartNotice =
    "通知：为配合用户自添加美化特新添加挂载功能。具体操作解释：\r\n注意事项：\r\n1.拖放或右键添加美化项仅支持ZIP格式，且一次仅添加一个\r\n"
    "2.添加的美化包须使用英文名称，否则可能导致无效。<添加到软件美化项>的挂载包无此要求，但需在所添加功能处再次挂载以生效。\r\n"
    "3.错误操作导致数据紊乱，请右键以选择<修复挂载数据>功能";
constexpr const char* kUpdateSection = "更新";
// "1" until the start-up check has said that the version is current, then "0".
constexpr const char* kShownLatestKey = "更新";
// "1" until the first-start notice has been shown and the renames have been tried, then "0".
constexpr const char* kRepairedKey = "修复环境";

// One-time renames of built-in files inside "\Date\qt\" after the first update.
struct Rename {
    const char* from;
    const char* to;
};
constexpr Rename kFirstStartRenames[] = {
    {"Tower恶魔防御塔-防御塔-不可恢复！.zip", "不可恢复-恶魔防御塔.zip"},
    {"Tower恶魔防御塔-防御塔-不可恢复！.jpg", "不可恢复-恶魔防御塔.jpg"},
    {"取消最强王者资料框.zip", "卸载最强王者资料框.zip"},
    {"取消最强王者资料框.jpg", "卸载最强王者资料框.jpg"},
    {"取消EZ未来战士-资料边框.zip", "卸载EZ未来战士边框.zip"},
    {"取消EZ未来战士-资料边框.jpg", "卸载EZ未来战士边框.jpg"},
};

void renameFirstStartFiles(const GameOperation& game) {
    const auto marker = game.file(std::string("\\Date\\qt\\") + kFirstStartRenames[0].from);
    if (!marker || !fileExists(*marker)) return;
    for (const Rename& rename : kFirstStartRenames) {
        const auto from = game.file(std::string("\\Date\\qt\\") + rename.from);
        const auto to = game.file(std::string("\\Date\\qt\\") + rename.to);
        // A missing source is no error: the files may have been renamed by hand.
        if (from && to && fileExists(*from)) renamePath(*from, *to);
    }
}

// The switch page's value: the text between "限制：" and the next "-".
std::string switchValue(std::string_view page) { return textBetween(page, "限制：", "-", true, 0); }

}  // namespace

NoticePageReading readNoticePage(const NetSettings& settings) {
    if (settings.noticePage.empty()) return {{}, missingAddressText(NetAddress::NoticePage)};
    HttpRequestSpec spec;
    spec.url = settings.noticePage;
    const HttpResponse response = httpRequest(HttpProfile::Page, spec);
    // The page can be empty with no failure given: the request succeeded, but the bytes did not
    // pass the strict text check.
    return {utf8ToGbk(response.body), response.failure};
}

std::string fetchNoticePage(const NetSettings& settings) { return readNoticePage(settings).page; }

std::string noticeField(std::string_view page, NoticeMarkers markers) {
    return textBetween(page, markers.left, markers.right, true, 0);
}

// The comparison is exact: "限制：0-" allows, while "限制：00-", or a value with no "-" after it, does
// not.
bool switchPageAllows(std::string_view page) { return switchValue(page) == "0"; }

// Downloads are allowed on one path only, an exact "0"; a missing address, an empty page and a
// missing field all refuse, each with its own reason.
SwitchReading fetchRemoteSwitch(const NetSettings& settings) {
    if (settings.switchPage.empty()) return {false, missingAddressText(NetAddress::SwitchPage)};
    HttpRequestSpec spec;
    spec.url = settings.switchPage;
    const std::string page = httpRequest(HttpProfile::Full, spec).body;
    if (page.empty()) return {false, "无法读取下载开关页面"};
    if (switchPageAllows(page)) return {true, "开关页面的值为“0”"};
    if (page.find("限制：") == std::string::npos) return {false, "开关页面上没有“限制：”字段"};
    return {false, "开关页面的值为“" + switchValue(page) + "”，只有“0”允许下载"};
}

void readRemoteSwitch(WindowState& state, const NetSettings& settings) {
    // Overwrites the tick either way, so a failed reading turns downloads off.
    state.downloadsAllowed.setTicked(fetchRemoteSwitch(settings).allowed);
}

void checkForUpdate(WindowState& state, const NetServices& services) {
    if (const std::string missing = missingAddressText(services.settings, {NetAddress::NoticePage}); !missing.empty())
        return tell(services.notice, missing, NoticeIcon::Error);
    const std::string page = fetchNoticePage(services.settings);
    const std::string latest = noticeField(page, kLatestVersionField);
    const std::string summary = noticeField(page, kUpdateSummaryField);
    const std::string manualSwitch = noticeField(page, kManualSwitchField);
    state.latestVersionText.set(latest);
    if (latest == state.currentVersionLabel.get()) {
        tell(services.notice, "当前版本为最新版本。", NoticeIcon::Information);
    } else if (!latest.empty()) {
        state.latestVersionLabel.set(latest);
        state.updateSummaryEdit.set(summary);
        services.notice.showNotice("发现新版本", NoticeIcon::Information, NoticeButtons::Ok, "最新版本：" + latest);
        state.manualDownloadButton.setCaption("立即更新");
        state.manualDownloadButton.show();
        state.packagePatchButton.show();
    }
    // Runs whatever the version comparison gave. The field also shows whether the page was read at
    // all: empty asks for another try, and "1" offers the patch button even when the version is
    // current.
    if (manualSwitch.empty())
        tell(services.notice, "未获取到信息，请重试！", NoticeIcon::Information);
    else if (manualSwitch == "1")
        state.packagePatchButton.show();
}

void runStartupUpdateCheck(WindowState& state, const NetServices& services,
                           const GameFolderWhenKnown& gameFolderWhenKnown) {
    if (!state.autoUpdateCheck.ticked()) return;
    const std::string latest = noticeField(fetchNoticePage(services.settings), kLatestVersionField);
    state.latestVersionText.set(latest);
    if (latest != state.currentVersionLabel.get()) {
        if (!latest.empty()) tell(services.notice, "发现新版本！", NoticeIcon::Information);
        return;
    }
    const GameOperation game = gameFolderWhenKnown();
    const auto intoIni = game.file("\\into.ini");
    if (!intoIni) return;  // no game folder: nothing to keep
    if (!fileExists(*intoIni)) {
        iniWrite(*intoIni, kUpdateSection, kShownLatestKey, "1");
        iniWrite(*intoIni, kUpdateSection, kRepairedKey, "1");
        return;
    }
    const IniDocument updateState = IniDocument::read(*intoIni);
    state.标签5.set(updateState.get(kUpdateSection, kShownLatestKey));
    state.标签6.set(updateState.get(kUpdateSection, kRepairedKey));
    if (state.标签6.get() == "0") {
        if (state.标签5.get() != "0") {
            tell(services.notice, "当前版本为最新版本！", NoticeIcon::Information);
            iniWrite(*intoIni, kUpdateSection, kShownLatestKey, "0");
        }
        return;
    }
    services.notice.showNotice(kFirstStartNotice, NoticeIcon::Warning, NoticeButtons::Ok, std::string());
    services.showUpdateSummary();
    renameFirstStartFiles(game);
    iniWrite(*intoIni, kUpdateSection, kRepairedKey, "0");
}

std::thread startStartupUpdateCheck(WindowState& state, NetServices services,
                                    std::shared_future<void> detectionFinished) {
    return std::thread([&state, services = std::move(services), detectionFinished] {
        runStartupUpdateCheck(state, services, [&] {
            if (state.gameFolderEdit.get().empty() && detectionFinished.valid()) detectionFinished.wait();
            return GameOperation(state.gameFolderEdit.get());
        });
    });
}

}  // namespace korvana
