#pragma once
// The download starters, their completion handling and the download pages in the browser.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "net/download_engine.h"
#include "net/net_services.h"
#include "net/update_notice.h"
#include "state/download_request.h"
#include "state/window_state.h"

namespace korvana {

// Where older versions put the installer they ran; removed with a refused download.
inline constexpr const char* kInstallerPath = "\\资源下载.exe";

// The callback of every starter: moves the progress bar and, at the end, runs the verified
// installer or says why the download failed.
void onDownloadEvent(WindowState& state, const NetServices& services, const GameOperation& game,
                     const DownloadEvent& event);

// One download at a time, each on a starter thread of its own.
class PackageDownloads : public DownloadRequester {
public:
    PackageDownloads(WindowState& state, NetServices services) : state_(state), services_(std::move(services)) {}
    ~PackageDownloads() override;
    PackageDownloads(const PackageDownloads&) = delete;
    PackageDownloads& operator=(const PackageDownloads&) = delete;

    // The category mount's request: the markers are the texts of 下载1 and 下载2.
    void requestPackageDownload(WindowState& state, const GameOperation& game) override;
    void downloadItemPackage(const GameOperation& game);
    void downloadUiPreviews(const GameOperation& game);
    void downloadOtherPreviews(const GameOperation& game);
    // Whether a download is running now.
    bool busy() const { return running_; }
    // Returns once the running download (if any) has ended and been reported.
    void waitUntilIdle();

private:
    void start(std::string left, std::string right, GameOperation game);
    void run(const std::string& left, const std::string& right, const GameOperation& game);

    WindowState& state_;
    NetServices services_;
    std::mutex mutex_;
    std::thread starter_;
    std::atomic<bool> running_{false};
};

// NoNoticeAddress: config.ini names no notice page; NoAddress: the page names no such page.
enum class PageOutcome { Opened, NoNoticeAddress, NoAddress, NotWebAddress, BrowserFailed };
struct PageOpening {
    PageOutcome outcome = PageOutcome::NoAddress;
    std::string address;  // as the notice page names it
};

// Click handlers of the three download-page buttons: open the page the notice page names in
// the browser, for http and https addresses only. The window says nothing either way; the
// command line reports the outcome.
PageOpening openFullPackagePage(const NetServices& services);
PageOpening openManualDownloadPage(const NetServices& services);
PageOpening openPatchPage(const NetServices& services);

}  // namespace korvana
