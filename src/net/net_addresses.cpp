/*
 * Maps an address of the settings to its config.ini key, to its value or to the text that reports
 * it unset, so that callers can name what is lacking before they send a request.
 */
#include "net/net_services.h"

namespace korvana {

const char* netAddressKey(NetAddress address) {
    switch (address) {
    case NetAddress::NoticePage: return "更新公告";
    case NetAddress::SwitchPage: return "下载开关";
    case NetAddress::PlayerDetail: return "战绩查询";
    case NetAddress::PlayerHelpLink: return "战绩帮助链接";
    case NetAddress::WeeklyHeroes: return "周免英雄";
    }
    return "";
}

const std::string& netAddress(const NetSettings& settings, NetAddress address) {
    switch (address) {
    case NetAddress::NoticePage: return settings.noticePage;
    case NetAddress::SwitchPage: return settings.switchPage;
    case NetAddress::PlayerDetail: return settings.playerDetail;
    case NetAddress::PlayerHelpLink: return settings.playerHelpLink;
    // Falls out to the return below the switch, so that a reference comes back on every path.
    case NetAddress::WeeklyHeroes: break;
    }
    return settings.weeklyHeroes;
}

std::string missingAddressText(NetAddress address) {
    return std::string("未设置网络地址：") + netAddressKey(address) + "（config.ini [网络]）";
}

std::string missingAddressText(const NetSettings& settings, std::initializer_list<NetAddress> needed) {
    // The order of the list decides: with two addresses empty, the one listed first is named.
    for (const NetAddress address : needed)
        if (netAddress(settings, address).empty()) return missingAddressText(address);
    return {};
}

}  // namespace korvana
