/*
 * Turns game paths into real ones by walking their components down from a base folder and taking
 * the spelling of the entry that exists at each step. Both resolveGamePath and resolveBelow rest
 * on that walk. The checks for names from outside input look only at the text and never touch the
 * disk.
 */
#include "platform/fs/game_path.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/fs/files.h"
#include "platform/fs/folder_listing.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

std::vector<std::string_view> splitComponents(std::string_view relative) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The loop runs one step past the last character so that the end closes the last component.
    // Empty parts are dropped: "\Game\\Date\" gives "Game" and "Date". The parts are views into
    // relative and must not outlive it.
    for (size_t i = 0; i <= relative.size(); ++i) {
        if (i == relative.size() || relative[i] == '\\' || relative[i] == '/') {
            if (i > start) parts.push_back(relative.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The existing entry of folder that matches name without case, or name itself.
std::string matchEntry(const FilePath& folder, std::string_view name) {
    if (fileExists(folder / std::string(name))) return std::string(name);
    // The folder is listed only when the exact spelling is missing. Of several entries that differ
    // only in case, the first one listed is taken.
    if (const auto entries = listFolder(folder))
        for (const FolderEntry& entry : *entries)
            if (equalsIgnoringCase(entry.name, name)) return entry.name;
    return std::string(name);
}

// The components of relative below base, each spelled as the existing entry it matches.
fs::path matchComponents(const FilePath& base, std::string_view relative) {
    fs::path matched;
    bool existing = folderExists(base);
    for (std::string_view part : splitComponents(relative)) {
        if (part == ".") continue;
        const std::string name = existing ? matchEntry(base / matched, part) : std::string(part);
        matched /= name;
        // Once a component is missing, nothing below it can exist, so the rest is taken as
        // written: with only "Game/Date" there, "\game\date\New\a.txt" gives
        // "Game/Date/New/a.txt".
        existing = existing && folderExists(base / matched);
    }
    return matched;
}

}  // namespace

fs::path resolveBelow(const fs::path& base, std::string_view relative) {
    fs::path path = base / matchComponents(FilePath(base), relative);
    // Keep the trailing separator of a folder path ("\Game\Korvana\").
    if (!relative.empty() && (relative.back() == '\\' || relative.back() == '/')) path /= "";
    return path;
}

std::optional<FilePath> resolveGamePath(std::string_view root, std::string_view relative) {
    if (root.empty()) return std::nullopt;
    return resolveGamePath(FilePath::below(fs::path(std::string{root}), {}).anchorFolder(), relative);
}

FilePath resolveGamePath(const std::shared_ptr<const AnchorFolder>& root, std::string_view relative) {
    const FilePath top = FilePath::below(root, {});
    return FilePath::below(root, matchComponents(top, relative));
}

std::optional<std::vector<std::string_view>> untrustedComponents(std::string_view relative) {
    // This must come before the split, which drops empty parts: "/a/b" would otherwise pass as "a"
    // and "b".
    if (relative.empty() || relative.front() == '/' || relative.front() == '\\') return std::nullopt;
    if (relative.size() >= 2 && relative[1] == ':') return std::nullopt;  // a drive: "C:..."
    std::vector<std::string_view> parts;
    for (std::string_view part : splitComponents(relative)) {
        if (part == "..") return std::nullopt;
        if (part.find('\0') != std::string_view::npos) return std::nullopt;
        if (part != ".") parts.push_back(part);
    }
    // The list can be empty without being nullopt: "." has no components left, so callers check
    // for that themselves.
    return parts;
}

// The separators are given with their length, 3, because the NUL among them would otherwise end
// the string.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           !(name.size() >= 2 && name[1] == ':');
}

}  // namespace korvana
