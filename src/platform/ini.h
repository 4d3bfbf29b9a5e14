#pragma once
// Key-by-key INI access with the semantics of the Windows profile functions: a missing file,
// section or key reads as the empty text; section and key names compare without regard to
// letter case; a write creates what is missing and keeps every other line. Files are GBK on
// disk; texts in and out are UTF-8. Writes replace the file atomically.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace korvana {

inline constexpr size_t kIniValueLimit = 10239;  // bytes of a read value, as the platform returns

std::string iniRead(const std::filesystem::path& file, std::string_view section, std::string_view key);
// Fails when the folder is missing, the names or value have no GBK form, or the write fails.
IoResult iniWrite(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  std::string_view value);

struct IniEntry {
    std::string section;
    std::string key;
    std::string value;
};
// Writes the entries in order with one replacement of the file: all of them or none.
IoResult iniWriteAll(const std::filesystem::path& file, std::span<const IniEntry> entries);

}  // namespace korvana
