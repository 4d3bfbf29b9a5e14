#include "net/package_download.h"

#include <memory>

#include "net/text_extract.h"
#include "platform/fs/files.h"
#include "platform/fs/game_path.h"
#include "platform/log/operation_log.h"
#include "platform/net/trust.h"
#include "platform/text/text.h"
#include "platform/wine/installer_copy.h"

namespace korvana {
namespace {

constexpr long long kProgressScale = 1000000;

void reportFailure(WindowState& state, const NetServices& services, const std::string& reason) {
    state.downloadProgressBar.hide();
    tell(services.notice, "下载失败：" + reason, NoticeIcon::Error);
}

// A refused download leaves nothing of itself in the game folder: neither the download nor an
// installer copy an older version put beside it.
void removeRefusedDownload(const FilePath& downloaded, const GameOperation& game) {
    deleteFile(downloaded);
    if (const auto installer = game.file(kInstallerPath)) deleteFile(*installer);
}

// Copies the finished file into a private folder, judges the signature of that copy and starts
// it when the signature holds, then removes the download; false after telling why not. The copy goes once the installer
// has ended (or at the next start of the program when we end first).
bool runInstaller(const NetServices& services, const GameOperation& game) {
    const auto downloaded = game.file(kDownloadTargetPath);
    if (!downloaded) {
        tell(services.notice, kNoGameFolderText, NoticeIcon::Error);
        return false;
    }
    auto copy = std::make_shared<InstallerCopy>(*downloaded);
    if (!copy->result()) {
        tell(services.notice, "无法保存安装程序：" + ioErrorText(copy->result()), NoticeIcon::Error);
        return false;
    }
    const TrustVerdict verdict = verifyAuthenticode(
        copy->fd(), TrustAnchors{services.trustSystemCertificates, services.settings.trustedCertificates});
    if (!verdict.valid) {
        removeRefusedDownload(*downloaded, game);
        tell(services.notice, "安装程序未通过签名验证，已阻止运行并删除。\r\n" + verdict.reason, NoticeIcon::Error);
        return false;
    }
    // The copy goes once the installer has ended, or here when it never started.
    const StartOutcome start = services.startInstaller(copy->path(), game.root(), [copy]() mutable { copy.reset(); });
    if (!start.started) {
        tell(services.notice, "启动安装程序失败：" + start.failure, NoticeIcon::Error);
        return false;
    }
    // The installer runs from its private copy: the download is of no further use.
    deleteFile(*downloaded);
    return true;
}

PageOpening openPageNamedBy(const NetServices& services, NoticeMarkers markers) {
    PageOpening opening;
    if (services.settings.noticePage.empty()) {
        opening.outcome = PageOutcome::NoNoticeAddress;
        return opening;
    }
    opening.address = noticeField(fetchNoticePage(services.settings), markers);
    if (opening.address.empty()) {
        opening.outcome = PageOutcome::NoAddress;
    } else if (!startsWithIgnoringCase(opening.address, "http://") && !startsWithIgnoringCase(opening.address, "https://")) {
        opening.outcome = PageOutcome::NotWebAddress;
    } else {
        opening.outcome = services.openInBrowser(opening.address) ? PageOutcome::Opened : PageOutcome::BrowserFailed;
    }
    return opening;
}

}  // namespace

void onDownloadEvent(WindowState& state, const NetServices& services, const GameOperation& game,
                     const DownloadEvent& event) {
    switch (event.status) {
        case DownloadStatus::Progress:
            if (event.total > 0) state.downloadProgressBar.setValue(event.done * kProgressScale / event.total);
            break;
        case DownloadStatus::Finished: {
            const bool started = runInstaller(services, game);
            state.downloadProgressBar.hide();
            if (started) tell(services.notice, "下载完成！", NoticeIcon::Information);
            break;
        }
        case DownloadStatus::Failed:
            reportFailure(state, services, event.failure);
            break;
    }
}

PackageDownloads::~PackageDownloads() { waitUntilIdle(); }

void PackageDownloads::requestPackageDownload(WindowState& state, const GameOperation& game) {
    start(state.下载1.get(), state.下载2.get(), game);
}

void PackageDownloads::downloadItemPackage(const GameOperation& game) { requestPackageDownload(state_, game); }
void PackageDownloads::downloadUiPreviews(const GameOperation& game) {
    start(kUiPreviewsField.left, kUiPreviewsField.right, game);
}
void PackageDownloads::downloadOtherPreviews(const GameOperation& game) {
    start(kOtherPreviewsField.left, kOtherPreviewsField.right, game);
}

void PackageDownloads::waitUntilIdle() {
    std::lock_guard lock(mutex_);
    if (starter_.joinable()) starter_.join();
}

void PackageDownloads::start(std::string left, std::string right, GameOperation game) {
    std::unique_lock lock(mutex_);
    if (running_) {
        lock.unlock();  // the notice may stay up for a while
        tell(services_.notice, "已有下载正在进行，请等待其完成。", NoticeIcon::Information);
        return;
    }
    if (starter_.joinable()) starter_.join();
    running_ = true;
    try {
        starter_ = std::thread([this, left = std::move(left), right = std::move(right), game = std::move(game)] {
            run(left, right, game);
            running_ = false;
        });
    } catch (const std::system_error&) {
        running_ = false;
        lock.unlock();
        tell(services_.notice, "下载失败：无法启动下载线程", NoticeIcon::Error);
    }
}

namespace {

// A download as the operation log and the command line name it.
LoggedOperation downloadOperation(const std::string& left) {
    if (left == kUiPreviewsField.left) return {"previews", {"1"}};
    if (left == kOtherPreviewsField.left) return {"previews", {"2-8"}};
    return {"download", {left}};
}

}  // namespace

void PackageDownloads::run(const std::string& left, const std::string& right, const GameOperation& game) {
    LoggedOperation logged = downloadOperation(left);
    if (const std::string missing = missingAddressText(services_.settings, {NetAddress::NoticePage}); !missing.empty())
        return tell(services_.notice, missing, NoticeIcon::Error);
    // Without a switch address downloads are off: name the address rather than the switch.
    if (services_.settings.switchPage.empty()) {
        services_.awaitDownloadSwitch();
        if (!state_.downloadsAllowed.ticked())
            return tell(services_.notice, missingAddressText(NetAddress::SwitchPage), NoticeIcon::Error);
    }
    state_.downloadProgressBar.setValue(0);
    state_.downloadProgressBar.show();
    const NoticePageReading notice = readNoticePage(services_.settings);
    // The engine reports from threads of its own: their errors are this download's result.
    const auto report = [this, &logged, &game](const DownloadEvent& event) {
        const LoggedOperation::Joined joined(logged);
        onDownloadEvent(state_, services_, game, event);
    };
    // A page that could not be read names no address: say why it could not, not that none is there.
    if (!notice.failure.empty()) return report({DownloadStatus::Failed, 0, 0, "无法读取更新公告：" + notice.failure});
    DownloadOrder order;
    order.url = textBetween(notice.page, left, right, true, 0);
    services_.awaitDownloadSwitch();
    order.allowed = state_.downloadsAllowed.ticked();
    const auto target = game.file(kDownloadTargetPath);
    if (!target) return report({DownloadStatus::Failed, 0, 0, kNoGameFolderText});
    order.target = *target;
    try {
        startDownload(std::move(order), report).join();
    } catch (const std::system_error&) {
        report({DownloadStatus::Failed, 0, 0, "无法启动下载线程"});
    }
}

PageOpening openFullPackagePage(const NetServices& services) { return openPageNamedBy(services, kFullPackagePageField); }
PageOpening openManualDownloadPage(const NetServices& services) { return openPageNamedBy(services, kManualPageField); }
PageOpening openPatchPage(const NetServices& services) { return openPageNamedBy(services, kPatchPageField); }

}  // namespace korvana
