#include "app/net_settings.h"

namespace korvana {

NetSettings readNetSettings(const SettingsFile& settings) {
    NetSettings net;
    const IniDocument file = settings.document();
    net.noticePage = file.get(kNetworkSection, "更新公告");
    net.switchPage = file.get(kNetworkSection, "下载开关");
    net.playerDetail = file.get(kNetworkSection, "战绩查询");
    net.playerHelpLink = file.get(kNetworkSection, "战绩帮助链接");
    net.weeklyHeroes = file.get(kNetworkSection, "周免英雄");
    const std::string certificates = file.get(kSecuritySection, "信任证书");
    // A relative file name is taken beside config.ini.
    if (!certificates.empty()) net.trustedCertificates = settings.path().parent_path() / certificates;
    return net;
}

}  // namespace korvana
