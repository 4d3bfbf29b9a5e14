#pragma once
// Key-by-key INI access with the semantics of the Windows profile functions: a missing file,
// section or key reads as the empty text; section and key names compare without regard to
// letter case; a write creates what is missing and keeps every other line. Files are GBK on
// disk; texts in and out are UTF-8. Writes replace the file atomically.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/fs/files.h"

namespace korvana {

inline constexpr size_t kIniValueLimit = 10239;  // bytes of a read value, as the platform returns
// Longer lines are not read as keys or sections (the profile functions stop there too); a write
// keeps them as they are.
inline constexpr size_t kIniLineLimit = 65535;

// One reading of an INI file, decoded once for all the keys an operation reads, and indexed in
// the same pass: a key is found in constant time, so reading every key of a large file is linear.
class IniDocument {
public:
    // A missing or unreadable file reads as empty; result tells which.
    static IniDocument read(const FilePath& file, IoResult* result = nullptr);
    static IniDocument parse(std::string_view bytes);
    std::string get(std::string_view section, std::string_view key) const;
    std::size_t lineCount() const { return lines_.size(); }

    struct Line {
        std::string raw;   // the GBK bytes as they stand in the file, without the line break
        std::string text;  // the line in UTF-8; empty when not decoded
        bool decoded = false;
    };

    // Where the keys and sections stand. Only the first section of a name counts, and in it the
    // first line of a key, as the profile functions read them. Names are kept in lower case.
    struct Index {
        std::unordered_map<std::string, std::size_t> keyLines;  // section '\0' key → its line
        // A section's header line, and its last line that is not blank (the header when none).
        std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> sections;
    };
    static std::string indexKey(std::string_view section, std::string_view key);

private:
    std::vector<Line> lines_;
    Index index_;
};

std::string iniRead(const FilePath& file, std::string_view section, std::string_view key);
// Fails when the folder is missing, the names or value have no GBK form, or the write fails.
IoResult iniWrite(const FilePath& file, std::string_view section, std::string_view key, std::string_view value);

struct IniEntry {
    std::string section;
    std::string key;
    std::string value;
    bool erase = false;  // the key goes instead: every line of it in the section a reader reads
};
// The entry that deletes section / key.
inline IniEntry iniErasure(std::string_view section, std::string_view key) {
    return {std::string(section), std::string(key), {}, true};
}
// Writes (and deletes) the entries in order with one replacement of the file: all of them or
// none; a later entry of a key wins over an earlier one. The read, edit and write hold the lock
// of the file's folder (the game folder for a game path), so a writer in another process loses
// no key.
IoResult iniWriteAll(const FilePath& file, std::span<const IniEntry> entries);

}  // namespace korvana
