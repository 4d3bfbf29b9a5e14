#pragma once
#include <memory>
#include <vector>

#include "app/cli/cli_context.h"
#include "net/net_services.h"
#include "net/package_download.h"

namespace korvana {

// The network handlers' services on the command line.
NetServices cliNetServices(CliContext& ctx);

// Package downloads on the command line: reads the remote switch first (as the program does at
// start), shows the progress bar on the terminal, and waits for the outcome.
class TerminalDownloads {
public:
    explicit TerminalDownloads(CliContext& ctx);
    ~TerminalDownloads();
    TerminalDownloads(const TerminalDownloads&) = delete;
    TerminalDownloads& operator=(const TerminalDownloads&) = delete;

    PackageDownloads& downloads() { return *downloads_; }
    DownloadRequester& requester() { return *downloads_; }
    // Returns once the download has ended, its outcome been told and the installer started.
    void wait();

private:
    void showProgress();

    CliContext& ctx_;
    std::unique_ptr<PackageDownloads> downloads_;
    int subscription_ = 0;
    long long shownPercent_ = -1;
    bool onTerminal_ = false;
};

// check-update, startup-check, switch, download, previews, download-page, query
std::vector<CliCommand> netCommands();

}  // namespace korvana
