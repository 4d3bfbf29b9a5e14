#pragma once
// The game's install path as the game's installer recorded it in the Wine registry.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

// Value "InstallPath" of HKLM "SOFTWARE\Tencent\LOL" (also under Wow6432Node) in the prefix's
// system.reg, as a POSIX path. nullopt when the prefix, file or value is missing.
std::optional<std::filesystem::path> readGameInstallPath(const std::filesystem::path& prefix);

// A string value of a key of a system.reg text (key relative to HKLM, backslashes single).
std::optional<std::string> findRegistryValue(std::string_view regFile, std::string_view key,
                                             std::string_view valueName);

// A Windows path ("C:\Program Files\x") as a POSIX path through the prefix's dosdevices.
std::optional<std::filesystem::path> windowsToPosixPath(const std::filesystem::path& prefix,
                                                        std::string_view windowsPath);

}  // namespace korvana
