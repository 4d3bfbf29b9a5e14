#include "app/net_settings.h"

namespace korvana {

NetSettings readNetSettings(const SettingsFile& settings) {
    NetSettings net;
    net.noticePage = settings.read(kNetworkSection, "更新公告");
    net.switchPage = settings.read(kNetworkSection, "下载开关");
    net.playerDetail = settings.read(kNetworkSection, "战绩查询");
    net.playerHelpLink = settings.read(kNetworkSection, "战绩帮助链接");
    net.weeklyHeroes = settings.read(kNetworkSection, "周免英雄");
    const std::string certificates = settings.read(kSecuritySection, "信任证书");
    // A relative file name is taken beside config.ini.
    if (!certificates.empty()) net.trustedCertificates = settings.path().parent_path() / certificates;
    return net;
}

}  // namespace korvana
