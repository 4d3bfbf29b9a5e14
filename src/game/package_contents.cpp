/*
 * Lists the files inside zip packages and finds those that several packages share. mountedPackages
 * turns the game's resource list into named packages with their files; conflictNote uses it to
 * count what one mounted package has in common with each other one, while findConflicts groups
 * shared paths by the exact set of packages holding them. Both compare names in the form
 * foldedGamePath gives, so case, slash direction and empty or "." parts make no difference.
 */
#include "game/package_contents.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_set>

#include "game/mount_state.h"
#include "game/resource_list.h"
#include "platform/archive/zip_directory.h"
#include "platform/fs/files.h"
#include "platform/fs/game_path.h"
#include "platform/text/text.h"

namespace korvana {

std::optional<std::vector<PackageFile>> packageFiles(const FilePath& package) {
    auto directory = readZipDirectory(package);
    // An unreadable directory gives nullopt, which callers can tell from the empty vector of a
    // package without files.
    if (!directory) return std::nullopt;
    std::vector<PackageFile> files;
    files.reserve(directory->size());
    for (ZipDirectoryEntry& entry : *directory)
        if (!entry.folder) files.push_back({std::move(entry.name), entry.size});
    return files;
}

std::vector<std::string> packageFileLines(const std::vector<PackageFile>& files) {
    std::size_t width = 1;
    // The widest size sets the column: for 5 and 1200 the width is 4, so the 5 gets three spaces
    // in front and the names line up.
    for (const PackageFile& file : files) width = std::max(width, std::to_string(file.size).size());
    std::vector<std::string> lines;
    lines.reserve(files.size());
    for (const PackageFile& file : files) {
        const std::string size = std::to_string(file.size);
        lines.push_back(std::string(width - size.size(), ' ') + size + "  " + file.name);
    }
    return lines;
}

std::string packageFilesHeading(std::string_view label, const std::vector<PackageFile>& files) {
    // Summed in 64 bits, since the unpacked sizes of many files together can pass the 32-bit
    // range.
    std::int64_t total = 0;
    for (const PackageFile& file : files) total += file.size;
    return "“" + std::string(label) + "”中有 " + std::to_string(files.size()) + " 个文件，解压后共 " +
           std::to_string(total) + " 字节：";
}

namespace {

// foldedGamePath into a buffer that is used again for every name of a scan.
void foldInto(std::string& folded, std::string_view name) {
    folded.clear();
    std::size_t start = 0;
    // "Data\.\UI//A.dds" becomes "data/ui/a.dds": the "." and the empty part between the slashes
    // are dropped. The bound includes name.size(), so a closing slash yields one more empty part,
    // which is dropped as well. A ".." part is kept as it stands.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!folded.empty()) folded.push_back('/');
            for (const char c : part) folded.push_back(asciiLower(c));
        }
        start = end + 1;
    }
}

std::uint64_t hashOf(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // The cast keeps bytes above 0x7F, as in Chinese names, from being sign-extended into the
        // upper bits where char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::string foldedGamePath(std::string_view name) {
    std::string folded;
    foldInto(folded, name);
    return folded;
}

std::vector<ConflictGroup> findConflicts(const std::vector<NamedPackage>& packagesInListOrder) {
    // Every file as the hash of its folded path, sorted: only paths whose hash more than one
    // package holds are folded again and compared whole, so a package of a million files costs
    // 16 bytes a file rather than a table of its paths.
    struct Held {
        // The member order is the sort order: hash, then package, then file. The run search, the
        // first-against-last package test and the check for repeated packages below all depend on
        // it.
        std::uint64_t hash;
        std::uint32_t package;
        std::uint32_t file;
        auto operator<=>(const Held&) const = default;
    };
    if (packagesInListOrder.size() < 2) return {};
    std::size_t total = 0;
    for (const NamedPackage& package : packagesInListOrder) total += package.files.size();
    std::vector<Held> held;
    held.reserve(total);
    // Shared by all names in the loop, so its memory is reused instead of being allocated for each
    // file.
    std::string folded;
    for (std::size_t p = 0; p < packagesInListOrder.size(); ++p) {
        const std::vector<PackageFile>& files = packagesInListOrder[p].files;
        for (std::size_t f = 0; f < files.size(); ++f) {
            foldInto(folded, files[f].name);
            held.push_back({hashOf(folded), static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(f)});
        }
    }
    std::sort(held.begin(), held.end());
    const auto fileOf = [&](const Held& h) -> const std::string& {
        return packagesInListOrder[h.package].files[h.file].name;
    };
    // Keyed by the package indices that hold a path. A path in packages 0 and 2 goes under {0, 2},
    // one in 0, 1 and 2 under {0, 1, 2}, so each shared path appears in one group.
    std::map<std::vector<std::uint32_t>, std::vector<std::string>> groups;
    for (std::size_t run = 0; run < held.size();) {
        std::size_t end = run + 1;
        while (end < held.size() && held[end].hash == held[run].hash) ++end;
        // Within a run the packages ascend, so equal first and last packages mean that a single
        // package holds the hash and nothing needs comparing.
        if (held[end - 1].package != held[run].package) {
            // One hash, perhaps several paths: grouped by the path itself, in package then file order.
            std::map<std::string, std::pair<std::vector<std::uint32_t>, const std::string*>> paths;
            for (std::size_t i = run; i < end; ++i) {
                auto& [packages, spelled] = paths[foldedGamePath(fileOf(held[i]))];
                // The first holder in list order provides the spelling that is shown.
                if (packages.empty()) spelled = &fileOf(held[i]);
                // A package that names a path twice holds it once.
                if (packages.empty() || packages.back() != held[i].package) packages.push_back(held[i].package);
            }
            // Different paths that merely share a hash end up as separate entries here; one with a
            // single holder is no conflict and is dropped.
            for (auto& [path, holders] : paths)
                if (holders.first.size() > 1) groups[holders.first].push_back(*holders.second);
        }
        run = end;
    }
    std::vector<ConflictGroup> result;
    for (auto& [packages, paths] : groups) {
        ConflictGroup group;
        for (const std::uint32_t package : packages) group.packages.push_back(packagesInListOrder[package].label);
        // The runs came in hash order, which means nothing to a reader.
        std::sort(paths.begin(), paths.end());
        group.paths = std::move(paths);
        result.push_back(std::move(group));
    }
    return result;
}

std::string builtInEntryName(std::string_view entry) {
    for (const char* key : kCategoryKeys)
        if (equalsIgnoringCase(entry, categoryEntryText(key))) return key;
    return {};
}

std::optional<std::string> programFileOf(std::string_view line) {
    if (!startsWithIgnoringCase(line, kProgramEntryPrefix)) return std::nullopt;
    const std::string_view name = line.substr(std::string_view(kProgramEntryPrefix).size());
    // Only a plain file name passes, because mountedPackages appends it to the mounted folder's
    // path.
    if (!isPlainFileName(name)) return std::nullopt;
    return std::string(name);
}

std::vector<NamedPackage> mountedPackages(const GameOperation& game, const PackageNamer& nameOf) {
    std::vector<NamedPackage> packages;
    const auto list = game.file(kResourceListPath);
    const auto text = list ? readFile(*list) : std::nullopt;
    if (!text) return packages;
    // Every byte of the list counts, as for the edits.
    forEachListLine(*text, [&](std::string_view line) {
        // Lines that are not the program's own, and below them packages that cannot be read, are
        // passed over without stopping the scan.
        const auto fileName = programFileOf(line);
        if (!fileName) return;
        const auto file = game.file("\\Game\\Korvana\\" + *fileName);
        auto files = file ? packageFiles(*file) : std::nullopt;
        if (!files) return;
        // The label comes from nameOf if it gives one, then from the built-in category key, and
        // last from the file name, so it is not left empty.
        std::string label = nameOf ? nameOf(line) : std::string();
        if (label.empty()) label = builtInEntryName(line);
        if (label.empty()) label = *fileName;
        packages.push_back({std::move(label), std::move(*files), std::string(line)});
    });
    return packages;
}

std::string conflictNote(const GameOperation& game, std::string_view entry, const PackageNamer& nameOf) {
    const std::vector<NamedPackage> packages = mountedPackages(game, nameOf);
    const auto mounted = std::find_if(packages.begin(), packages.end(),
                                      [&](const NamedPackage& p) { return equalsIgnoringCase(p.entry, entry); });
    // An entry that is not in the list, or whose package could not be read, gets no note.
    if (mounted == packages.end()) return {};
    std::unordered_set<std::string> paths;
    for (const PackageFile& file : mounted->files) paths.insert(foldedGamePath(file.name));
    std::string note;
    for (const NamedPackage& other : packages) {
        // Compared by address, so the package is not matched against itself.
        if (&other == &*mounted) continue;
        // A set, so that "A.dds" and "a.dds" inside one package count as one shared file.
        std::unordered_set<std::string> shared;
        for (const PackageFile& file : other.files)
            if (const std::string path = foldedGamePath(file.name); paths.count(path)) shared.insert(path);
        if (shared.empty()) continue;
        // The separator goes in front of each part after the first; the brackets are added at the
        // end, and not at all when nothing is shared.
        note += (note.empty() ? "" : "；") + std::string("与“") + other.label + "”有 " + std::to_string(shared.size()) +
                " 个相同文件";
    }
    return note.empty() ? note : "（" + note + "）";
}

}  // namespace korvana
