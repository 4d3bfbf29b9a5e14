#include "game/settings_file.h"

#include <cerrno>

#include "platform/desktop/environment.h"
#include "platform/text/ini.h"

namespace korvana {

SettingsFile SettingsFile::atDefaultPlace() {
    const auto folder = programFolder();
    // An installed program (in a bin folder) keeps no settings beside itself, even where root
    // could write them.
    if (folder.filename() != "bin" && folderWritable(folder)) return SettingsFile(folder / "config.ini");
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
