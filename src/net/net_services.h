#pragma once
// What the network handlers need from their surroundings: the notice call, the addresses of
// config.ini, and the ways out to the browser, wine and the window's message loop.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/desktop/desktop_opener.h"
#include "platform/wine/launch.h"
#include "platform/wine/wine_prefixes.h"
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

// The addresses of config.ini [网络], for naming the one a feature lacks.
enum class NetAddress { NoticePage, SwitchPage, PlayerDetail, PlayerHelpLink, WeeklyHeroes };
// The config.ini key of an address ("更新公告", ...).
const char* netAddressKey(NetAddress address);
const std::string& netAddress(const NetSettings& settings, NetAddress address);
// "未设置网络地址：KEY（config.ini [网络]）": a fresh install has no addresses, and says which one a
// feature lacks rather than failing as an unreachable server does.
std::string missingAddressText(NetAddress address);
// That text for the first of the needed addresses that is empty; empty when all are set.
std::string missingAddressText(const NetSettings& settings, std::initializer_list<NetAddress> needed);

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
