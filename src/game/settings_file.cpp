#include "game/settings_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/ini.h"

namespace korvana {
namespace {

std::filesystem::path programFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path userConfigFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "korvana";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "korvana";
    return {};
}

}  // namespace

SettingsFile SettingsFile::atDefaultPlace() {
    const auto folder = programFolder();
    if (!folder.empty() && ::access(folder.c_str(), W_OK) == 0) return SettingsFile(folder / "config.ini");
    const auto fallback = userConfigFolder();
    return SettingsFile(fallback.empty() ? std::filesystem::path() : fallback / "config.ini");
}

std::string SettingsFile::read(std::string_view section, std::string_view key) const {
    return iniRead(path_, section, key);
}

IoResult SettingsFile::write(std::string_view section, std::string_view key, std::string_view value) const {
    if (path_.empty()) return IoResult::fail(ENOENT);
    // Only the fallback folder is ours to create; elsewhere a missing folder is an error.
    if (path_.parent_path() == userConfigFolder()) {
        if (auto r = makeFolders(path_.parent_path()); !r) return r;
    }
    return iniWrite(path_, section, key, value);
}

}  // namespace korvana
