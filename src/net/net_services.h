#pragma once
// What the network handlers need from their surroundings: the notice call, the addresses of
// config.ini, and the ways out to the browser, wine and the window's message loop.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/launch.h"
#include "platform/wine_prefixes.h"
#include "state/notice.h"

namespace korvana {

// config.ini [网络] and [安全]. An empty address fails like an unreachable server.
struct NetSettings {
    std::string noticePage;       // 更新公告
    std::string switchPage;       // 下载开关
    std::string playerDetail;     // 战绩查询: the address up to and including "serverName="
    std::string playerHelpLink;   // 战绩帮助链接: the help link that precedes the rating block
    std::string weeklyHeroes;     // 周免英雄
    std::filesystem::path trustedCertificates;  // 信任证书: PEM file of trusted publishers
};

struct NetServices {
    Notice& notice;
    NetSettings settings;
    // Lets the window handle its pending messages while a request runs on its thread.
    std::function<void()> processPendingMessages = [] {};
    std::function<bool(const std::string&)> openInBrowser = openAddressInBrowser;
    // (installer, game folder, what to do once it has ended): it runs in the game folder with its
    // Wine prefix's wine, watched for its first seconds.
    std::function<StartOutcome(const std::filesystem::path&, const std::filesystem::path&, std::function<void()>)>
        startInstaller = startInstallerInGamePrefix;
    // Returns once the remote switch has been read (it is read on a thread of its own at start).
    std::function<void()> awaitDownloadSwitch = [] {};
    // Shows the change log once after an update.
    std::function<void()> showUpdateSummary = [] {};
    bool trustSystemCertificates = true;
};

}  // namespace korvana
