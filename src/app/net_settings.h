#pragma once
// The network addresses and the trusted certificate file of config.ini.
#include "game/settings_file.h"
#include "net/net_services.h"

namespace korvana {

inline constexpr const char* kNetworkSection = "网络";
inline constexpr const char* kSecuritySection = "安全";

NetSettings readNetSettings(const SettingsFile& settings);

}  // namespace korvana
