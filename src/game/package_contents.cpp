#include "game/package_contents.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "game/game_root.h"
#include "game/mount_state.h"
#include "game/resource_list.h"
#include "platform/archive/zip_directory.h"
#include "platform/fs/files.h"
#include "platform/fs/game_path.h"
#include "platform/text/text.h"

namespace korvana {

std::optional<std::vector<PackageFile>> packageFiles(const FilePath& package) {
    auto directory = readZipDirectory(package);
    if (!directory) return std::nullopt;
    std::vector<PackageFile> files;
    files.reserve(directory->size());
    for (ZipDirectoryEntry& entry : *directory)
        if (!entry.folder) files.push_back({std::move(entry.name), entry.size});
    return files;
}

std::vector<std::string> packageFileLines(const std::vector<PackageFile>& files) {
    std::size_t width = 1;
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

}  // namespace

std::string foldedGamePath(std::string_view name) {
    std::string folded;
    foldInto(folded, name);
    return folded;
}

std::vector<ConflictGroup> findConflicts(const std::vector<NamedPackage>& packagesInListOrder) {
    // Most paths have one holder: the others are kept apart, so that only a shared path allocates.
    struct Holders {
        int first = -1;
        std::vector<int> others;
        const std::string* spelled = nullptr;
    };
    std::size_t total = 0;
    for (const NamedPackage& package : packagesInListOrder) total += package.files.size();
    std::unordered_map<std::string, Holders> byPath;
    byPath.reserve(total);
    std::string folded;
    for (std::size_t i = 0; i < packagesInListOrder.size(); ++i) {
        const int package = static_cast<int>(i);
        for (const PackageFile& file : packagesInListOrder[i].files) {
            foldInto(folded, file.name);
            Holders& holders = byPath.try_emplace(folded).first->second;
            if (holders.first < 0) {
                holders.first = package;
                holders.spelled = &file.name;
            } else if (holders.first != package && (holders.others.empty() || holders.others.back() != package)) {
                // A package that names a path twice holds it once.
                holders.others.push_back(package);
            }
        }
    }
    std::map<std::vector<int>, std::vector<std::string>> groups;
    for (const auto& [path, holders] : byPath) {
        if (holders.others.empty()) continue;
        std::vector<int> packages = {holders.first};
        packages.insert(packages.end(), holders.others.begin(), holders.others.end());
        groups[packages].push_back(*holders.spelled);
    }
    std::vector<ConflictGroup> result;
    for (auto& [packages, paths] : groups) {
        ConflictGroup group;
        for (const int package : packages) group.packages.push_back(packagesInListOrder[static_cast<std::size_t>(package)].label);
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
    if (!isPlainFileName(name)) return std::nullopt;
    return std::string(name);
}

std::vector<NamedPackage> mountedPackages(const WindowState& state, const PackageNamer& nameOf) {
    std::vector<NamedPackage> packages;
    const auto list = gameFile(state, kResourceListPath);
    const auto text = list ? readFile(*list) : std::nullopt;
    if (!text) return packages;
    const std::string listed = text->substr(0, text->find('\0'));
    for (const std::string_view line : splitLines(listed)) {
        const auto fileName = programFileOf(line);
        if (!fileName) continue;
        const auto file = gameFile(state, "\\Game\\Korvana\\" + *fileName);
        auto files = file ? packageFiles(*file) : std::nullopt;
        if (!files) continue;
        std::string label = nameOf ? nameOf(line) : std::string();
        if (label.empty()) label = builtInEntryName(line);
        if (label.empty()) label = *fileName;
        packages.push_back({std::move(label), std::move(*files), std::string(line)});
    }
    return packages;
}

std::string conflictNote(const WindowState& state, std::string_view entry, const PackageNamer& nameOf) {
    const std::vector<NamedPackage> packages = mountedPackages(state, nameOf);
    const auto mounted = std::find_if(packages.begin(), packages.end(),
                                      [&](const NamedPackage& p) { return equalsIgnoringCase(p.entry, entry); });
    if (mounted == packages.end()) return {};
    std::unordered_set<std::string> paths;
    for (const PackageFile& file : mounted->files) paths.insert(foldedGamePath(file.name));
    std::string note;
    for (const NamedPackage& other : packages) {
        if (&other == &*mounted) continue;
        std::unordered_set<std::string> shared;
        for (const PackageFile& file : other.files)
            if (const std::string path = foldedGamePath(file.name); paths.count(path)) shared.insert(path);
        if (shared.empty()) continue;
        note += (note.empty() ? "" : "；") + std::string("与“") + other.label + "”有 " + std::to_string(shared.size()) +
                " 个相同文件";
    }
    return note.empty() ? note : "（" + note + "）";
}

}  // namespace korvana
