/*
 * Turns each network command into calls on shared handlers and an exit status. The handlers get
 * the context's state and the services built by cliNetServices, and report through its notice, so
 * a command that has run its handler returns the context's exit status. Download commands go
 * through TerminalDownloads, which reads the remote switch before the first download and follows
 * the progress bar in the state. Those commands must wait before they return, since the outcome is
 * known only then.
 */
#include "app/cli/net_commands.h"

#include <iostream>

#include "app/cli/console_desktop.h"
#include "app/net_settings.h"
#include "app/page_opening.h"
#include "library/menu_commands.h"
#include "net/player_query.h"
#include "net/update_notice.h"
#include "platform/desktop/environment.h"

namespace korvana {
namespace {

// Wrong usage gives status 2; a game folder that cannot be prepared gives 1.
int usage(CliContext& ctx, const char* text) { return ctx.fail(2, std::string("用法：korvana ") + text); }

int checkUpdate(CliContext& ctx) {
    const NetServices services = cliNetServices(ctx);
    checkForUpdate(ctx.state, services);
    if (ctx.notice.sawError()) return ctx.exitStatus();  // no address: nothing was read
    const WindowState& state = ctx.state;
    // The version and the summary are the notice page's words.
    std::cout << "当前版本：" << state.currentVersionLabel.get() << "\n最新版本："
              << shownValue(state.latestVersionText.get()) << "\n";
    if (!state.updateSummaryEdit.get().empty()) std::cout << "更新摘要：" << shownLines(state.updateSummaryEdit.get()) << "\n";
    if (state.manualDownloadButton.visible())
        std::cout << "按钮“" << shownValue(state.manualDownloadButton.caption()) << "”可用\n";
    if (state.packagePatchButton.visible()) std::cout << "补丁下载按钮可用\n";
    return ctx.exitStatus();
}

// The start-up check as a start runs it: after the game folder and the update-check setting of
// into.ini are known.
int startupCheck(CliContext& ctx) {
    if (!ctx.prepareGameFolder()) return 1;
    if (!ctx.state.autoUpdateCheck.ticked()) std::cout << "into.ini 中关闭了启动时检测更新\n";
    // The game is passed as a function, so it is read from the context when the check asks for it.
    // The call is made even when the setting is off.
    runStartupUpdateCheck(ctx.state, cliNetServices(ctx), [&ctx] { return ctx.game; });
    return ctx.exitStatus();
}

int remoteSwitch(CliContext& ctx) {
    const NetSettings settings = readNetSettings(ctx.settings);
    if (const std::string missing = missingAddressText(settings, {NetAddress::SwitchPage}); !missing.empty()) {
        tell(ctx.notice, missing, NoticeIcon::Error);
        return ctx.exitStatus();
    }
    const SwitchReading reading = fetchRemoteSwitch(settings);
    std::cout << "资源下载：" << (reading.allowed ? "允许" : "不允许") << "（" << shownValue(reading.why) << "）\n";
    // A switch that forbids downloads is still an answer, so the status is 0 either way.
    return 0;
}

int downloadKey(CliContext& ctx) {
    if (ctx.arguments.size() != 1) return usage(ctx, "download 下载键（美化项名称或分类名）");
    if (!ctx.prepareGameFolder()) return 1;
    ctx.state.下载1.set(ctx.arguments[0]);
    ctx.state.下载2.set(ctx.arguments[0]);
    TerminalDownloads downloads(ctx);
    downloads.requestPackageDownload(ctx.state, ctx.game);
    // The exit status is read after the wait, because an error told during the download has to
    // count in it.
    downloads.wait();
    return ctx.exitStatus();
}

int previews(CliContext& ctx) {
    if (ctx.arguments.size() != 1) return usage(ctx, "previews 格子（1 到 8）");
    const std::string& tile = ctx.arguments[0];
    // The length is tested first, so an empty argument never reaches tile[0] and "12" is not taken
    // for tile 1.
    if (tile.size() != 1 || tile[0] < '1' || tile[0] > '8') return usage(ctx, "previews 格子（1 到 8；第 9 格没有预览包）");
    if (!ctx.prepareGameFolder()) return 1;
    TerminalDownloads downloads(ctx);
    // Tile 1 has a preview package of its own; tiles 2 to 8 share the other one.
    if (tile == "1")
        downloads.downloadUiPreviews();
    else
        downloads.downloadOtherPreviews();
    downloads.wait();
    return ctx.exitStatus();
}

int downloadPage(CliContext& ctx) {
    const char* text = "download-page full|manual|patch（完整美化包、手动下载、补丁）";
    if (ctx.arguments.size() != 1) return usage(ctx, text);
    const std::string& which = ctx.arguments[0];
    // An unknown word leaves a null function pointer, which is refused before anything is read or
    // opened.
    const auto open = which == "full"     ? openFullPackagePage
                      : which == "manual" ? openManualDownloadPage
                      : which == "patch"  ? openPatchPage
                                          : nullptr;
    if (!open) return usage(ctx, text);
    const PageOpening opening = open(cliNetServices(ctx));
    // A failed browser start has said why already.
    if (opening.outcome != PageOutcome::BrowserFailed)
        if (const std::string failure = pageOpeningFailure(opening); !failure.empty())
            tell(ctx.notice, failure, NoticeIcon::Error);
    return ctx.exitStatus();
}

int query(CliContext& ctx) {
    if (ctx.arguments.size() != 2) return usage(ctx, "query 大区 角色名");
    // Regions count from 1, so 0 is free to mean no match. The third region can be given as its
    // name or as "3".
    int number = 0;
    for (size_t i = 0; i < kRegions.size(); ++i)
        if (ctx.arguments[0] == kRegions[i].name || ctx.arguments[0] == std::to_string(i + 1))
            number = static_cast<int>(i + 1);
    if (number == 0) {
        std::string known;
        for (size_t i = 0; i < kRegions.size(); ++i) known += (i ? "、" : "") + std::string(kRegions[i].name);
        return ctx.fail(2, "未知大区：" + shownValue(ctx.arguments[0]) + "\n可选：" + known);
    }
    // The query takes its input from the state, so region and role name must both be set before it
    // runs.
    onRegionChosen(ctx.state, number);
    ctx.state.roleNameEdit.set(ctx.arguments[1]);
    queryPlayer(ctx.state, cliNetServices(ctx));
    return ctx.exitStatus();
}

}  // namespace

// Settings are read anew on each call. The callbacks hold the context by reference, so the
// services must not outlive it.
NetServices cliNetServices(CliContext& ctx) {
    NetServices services{ctx.notice, readNetSettings(ctx.settings)};
    services.showUpdateSummary = [&ctx] { showUpdateSummary(ctx.notice); };
    services.openInBrowser = [&ctx](const std::string& address) { return ConsoleDesktop(ctx.notice).openAddress(address); };
    return services;
}

TerminalDownloads::TerminalDownloads(CliContext& ctx)
    : ctx_(ctx), downloads_(std::make_unique<PackageDownloads>(ctx.state, cliNetServices(ctx))),
      onTerminal_(standardOutputIsTerminal()) {
    // The callback holds this object's address; the subscription number is kept so that the
    // destructor can end it.
    subscription_ = ctx.state.downloadProgressBar.subscribe([this] { showProgress(); });
}

// Every download passes through here, so the switch is read once per object, however many
// downloads follow.
PackageDownloads& TerminalDownloads::ready() {
    if (!switchRead_) readRemoteSwitch(ctx_.state, readNetSettings(ctx_.settings));
    switchRead_ = true;
    return *downloads_;
}

void TerminalDownloads::requestPackageDownload(WindowState& state, const GameOperation& game) {
    ready().requestPackageDownload(state, game);
}
void TerminalDownloads::downloadUiPreviews() { ready().downloadUiPreviews(ctx_.game); }
void TerminalDownloads::downloadOtherPreviews() { ready().downloadOtherPreviews(ctx_.game); }

// Waiting comes first: a download still running may move the bar and call showProgress on this
// object. This also covers a caller that returns without wait().
TerminalDownloads::~TerminalDownloads() {
    downloads_->waitUntilIdle();
    ctx_.state.downloadProgressBar.unsubscribe(subscription_);
}

void TerminalDownloads::wait() { downloads_->waitUntilIdle(); }

void TerminalDownloads::showProgress() {
    const ProgressValue& bar = ctx_.state.downloadProgressBar;
    if (!bar.visible()) {
        // The bar is redrawn with \r and leaves its line open, so the line is ended here before
        // other output follows. The -1 marks that no bar is drawn.
        if (shownPercent_ >= 0 && onTerminal_) std::cout << std::endl;
        shownPercent_ = -1;
        return;
    }
    // The starter shows the bar before the switch and the server have been asked: draw it only
    // once bytes arrive, so a refused download prints no empty bar.
    if (shownPercent_ < 0 && bar.value() == 0) return;
    // Multiplying before dividing keeps the integer result useful: 1 of 3 gives 33, not 0.
    const long long percent = bar.value() * 100 / bar.maximum();
    // A terminal gets a bar redrawn in place; a log gets a line every tenth.
    if (percent == shownPercent_ || (!onTerminal_ && percent / 10 == shownPercent_ / 10 && shownPercent_ >= 0)) return;
    // This holds the last printed percentage, not the last seen. In a log, after 12 is printed, 19
    // is skipped and 20 printed.
    shownPercent_ = percent;
    // Each # stands for 5 percent: 47 gives 9 of them and 11 blanks. The percentage must stay
    // within 0 to 100, as both counts become unsigned lengths.
    const int filled = static_cast<int>(percent / 5);
    const std::string line = "下载中 [" + std::string(static_cast<size_t>(filled), '#') +
                             std::string(static_cast<size_t>(20 - filled), ' ') + "] " + std::to_string(percent) + "%";
    if (onTerminal_)
        std::cout << "\r" << line << std::flush;
    else
        std::cout << line << std::endl;
}

// Commands entered without the withoutArguments wrapper check their own argument count.
std::vector<CliCommand> netCommands() {
    return {
        {"check-update", "  读取更新公告，和“检测更新”按钮一样比较版本", {}, withoutArguments(checkUpdate)},
        {"startup-check", "  像启动时一样检测更新（包括首次启动的提示和改名）", {}, withoutArguments(startupCheck)},
        {"switch", "  显示远程开关是否允许资源下载，以及原因", {}, withoutArguments(remoteSwitch)},
        {"download", "下载键  按公告页上的地址下载资源包并运行通过签名验证的安装程序", {}, downloadKey},
        {"previews", "格子  下载美化页某个格子（1 到 8）的预览图包", {}, previews},
        {"download-page", "full|manual|patch  在浏览器中打开公告页给出的下载页面", {}, downloadPage},
        {"query", "大区 角色名  查询角色的战斗力和隐藏分", {}, query},
    };
}

}  // namespace korvana
