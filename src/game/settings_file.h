#pragma once
// config.ini, the program's own settings: beside the program, or in the user's configuration
// folder when the program's folder cannot be written.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/fs/files.h"
#include "platform/text/ini.h"

namespace korvana {

inline constexpr const char* kConfigSection = "配置";

class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}
    // config.ini beside the running program, else $XDG_CONFIG_HOME/korvana/config.ini: when the
    // program's folder cannot be written, or the program is installed in a bin folder.
    static SettingsFile atDefaultPlace();

    const std::filesystem::path& path() const { return path_; }
    std::string read(std::string_view section, std::string_view key) const;
    // The whole file, read and decoded once, for several keys.
    IniDocument document() const { return IniDocument::read(path_); }
    // Creates the file's folder when it is missing (the fallback folder may not exist yet).
    IoResult write(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::filesystem::path path_;
};

}  // namespace korvana
