/*
 * Copies the network addresses and the certificate file name from the settings file into the form
 * that the network code takes.
 */
#include "app/net_settings.h"

namespace korvana {

NetSettings readNetSettings(const SettingsFile& settings) {
    NetSettings net;
    const IniDocument file = settings.document();
    net.noticePage = file.get(kNetworkSection, netAddressKey(NetAddress::NoticePage));
    net.switchPage = file.get(kNetworkSection, netAddressKey(NetAddress::SwitchPage));
    net.playerDetail = file.get(kNetworkSection, netAddressKey(NetAddress::PlayerDetail));
    net.playerHelpLink = file.get(kNetworkSection, netAddressKey(NetAddress::PlayerHelpLink));
    net.weeklyHeroes = file.get(kNetworkSection, netAddressKey(NetAddress::WeeklyHeroes));
    // An empty entry leaves trustedCertificates as it was constructed. An absolute name is kept as
    // it is, since joining paths with / drops the left side then.
    const std::string certificates = file.get(kSecuritySection, "信任证书");
    // A relative file name is taken beside config.ini.
    if (!certificates.empty()) net.trustedCertificates = settings.path().parent_path() / certificates;
    return net;
}

}  // namespace korvana
