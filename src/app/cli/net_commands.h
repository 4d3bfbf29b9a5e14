#pragma once
#include <memory>
#include <vector>

#include "app/cli/cli_context.h"
#include "net/net_services.h"
#include "net/package_download.h"

namespace korvana {

// The network handlers' services on the command line.
NetServices cliNetServices(CliContext& ctx);

// Package downloads on the command line: reads the remote switch before the first download (as
// the program does at start), shows the progress bar on the terminal, and waits for the outcome.
// Give it to the category mount as its DownloadRequester, then wait().
class TerminalDownloads : public DownloadRequester {
public:
    explicit TerminalDownloads(CliContext& ctx);
    ~TerminalDownloads() override;
    TerminalDownloads(const TerminalDownloads&) = delete;
    TerminalDownloads& operator=(const TerminalDownloads&) = delete;

    void requestPackageDownload(WindowState& state, const GameOperation& game) override;
    void downloadUiPreviews();
    void downloadOtherPreviews();
    // Returns once the download has ended, its outcome been told and the installer started.
    void wait();

private:
    PackageDownloads& ready();
    void showProgress();

    bool switchRead_ = false;
    CliContext& ctx_;
    std::unique_ptr<PackageDownloads> downloads_;
    int subscription_ = 0;
    long long shownPercent_ = -1;
    bool onTerminal_ = false;
};

// check-update, startup-check, switch, download, previews, download-page, query
std::vector<CliCommand> netCommands();

}  // namespace korvana
