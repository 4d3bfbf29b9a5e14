#pragma once
// The game's install path as the game's installer recorded it in the Wine registry.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// Value "InstallPath" of HKLM "SOFTWARE\Tencent\LOL" in the prefix's system.reg as POSIX paths:
// the 32-bit view (Wow6432Node) first, then the 64-bit one. Values that are missing or name no
// drive of the prefix are left out. system.reg is read only until both keys have been passed.
std::vector<std::filesystem::path> gameInstallPaths(const std::filesystem::path& prefix);

// A string value of a key of a system.reg text (key relative to HKLM, backslashes single).
std::optional<std::string> findRegistryValue(std::string_view regFile, std::string_view key,
                                             std::string_view valueName);
// The value of each key (relative to HKLM, backslashes single) in a system.reg file, read line by
// line only as far as the last of them.
std::vector<std::optional<std::string>> readRegistryValues(const std::filesystem::path& regFile,
                                                           const std::vector<std::string>& keys,
                                                           std::string_view valueName);

// A Windows path ("C:\Program Files\x") as a POSIX path through the prefix's dosdevices.
std::optional<std::filesystem::path> windowsToPosixPath(const std::filesystem::path& prefix,
                                                        std::string_view windowsPath);

}  // namespace korvana
