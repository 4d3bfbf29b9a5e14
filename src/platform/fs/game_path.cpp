/*
 * Turns paths written with either slash and in any letter case into paths that name what stands on
 * disk. splitComponents cuts the text, matchComponents walks down from the base and takes the
 * spelling of an existing entry at each level, and the two resolve functions wrap the result.
 * untrustedComponents and isPlainFileName judge text alone, without touching the disk.
 */
#include "platform/fs/game_path.h"

#include <dirent.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fs/files.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

std::vector<std::string_view> splitComponents(std::string_view relative) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // i runs one past the end so that the last component is cut too. Empty parts are dropped:
    // "\Game\\a.txt" gives "Game" and "a.txt".
    for (size_t i = 0; i <= relative.size(); ++i) {
        if (i == relative.size() || relative[i] == '\\' || relative[i] == '/') {
            if (i > start) parts.push_back(relative.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The existing entry of folder that matches name without case, or name itself.
std::string matchEntry(const fs::path& folder, std::string_view name) {
    const fs::path exact = folder / std::string(name);
    // The exact spelling wins, so "img" is not taken for an "Img" beside it, and the folder is
    // read only when that spelling is missing.
    if (fileExists(exact)) return std::string(name);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return std::string(name);
    while (const dirent* entry = ::readdir(dir.get())) {
        if (equalsIgnoringCase(entry->d_name, name)) return entry->d_name;
    }
    return std::string(name);
}

// The components of relative below base, each spelled as the existing entry it matches.
fs::path matchComponents(const fs::path& base, std::string_view relative) {
    fs::path matched;
    bool existing = folderExists(base);
    for (std::string_view part : splitComponents(relative)) {
        if (part == ".") continue;
        const std::string name = existing ? matchEntry(base / matched, part) : std::string(part);
        matched /= name;
        // Once a component is missing or is no folder, nothing below it can match, so the rest
        // keeps its spelling without further lookups.
        existing = existing && folderExists(base / matched);
    }
    return matched;
}

}  // namespace

fs::path resolveBelow(const fs::path& base, std::string_view relative) {
    fs::path path = base / matchComponents(base, relative);
    // Keep the trailing separator of a folder path ("\Game\Korvana\").
    if (!relative.empty() && (relative.back() == '\\' || relative.back() == '/')) path /= "";
    return path;
}

std::optional<FilePath> resolveGamePath(std::string_view root, std::string_view relative) {
    if (root.empty()) return std::nullopt;
    const fs::path anchor(std::string{root});
    return FilePath::below(anchor, matchComponents(anchor, relative));
}

std::optional<std::vector<std::string_view>> untrustedComponents(std::string_view relative) {
    if (relative.empty() || relative.front() == '/' || relative.front() == '\\') return std::nullopt;
    if (relative.size() >= 2 && relative[1] == ':') return std::nullopt;  // a drive: "C:..."
    std::vector<std::string_view> parts;
    for (std::string_view part : splitComponents(relative)) {
        // An inner ".." is refused too: "a/../b" gives nullopt although it would end inside the
        // folder.
        if (part == "..") return std::nullopt;
        if (part.find('\0') != std::string_view::npos) return std::nullopt;
        if (part != ".") parts.push_back(part);
    }
    return parts;
}

bool isPlainFileName(std::string_view name) {
    // The set's length of 3 is passed because its NUL would otherwise end the literal.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           !(name.size() >= 2 && name[1] == ':');
}

}  // namespace korvana
