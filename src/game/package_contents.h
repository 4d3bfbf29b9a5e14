#pragma once
// What mounted packages hold and where they overlap. Only the central directories are read
// (names and sizes, never the data), and game paths compare as the game's platform compares
// them: letter case and "\" / "/" folded.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/game_operation.h"

namespace korvana {

inline constexpr const char* kProgramEntryPrefix = "Korvana\\";

struct PackageFile {
    std::string name;
    std::int64_t size = 0;
};

// The files of a ZIP package in the order its directory lists them (folders left out);
// nullopt when it is not a readable ZIP archive.
std::optional<std::vector<PackageFile>> packageFiles(const FilePath& package);

// One line per file: its unpacked size in bytes, right-aligned, then its name; and the heading
// that counts them for label.
std::vector<std::string> packageFileLines(const std::vector<PackageFile>& files);
std::string packageFilesHeading(std::string_view label, const std::vector<PackageFile>& files);

// "Game\UI\A.dds", "game/ui/a.dds" and "/GAME//ui/a.dds" fold to one key.
std::string foldedGamePath(std::string_view name);

// One package in the order the game reads the list, with the name the user knows it by.
struct NamedPackage {
    std::string label;
    std::vector<PackageFile> files;
    std::string entry;  // its line in the list, when it is listed
};

// Packages that hold the same game paths: the packages in list order, the paths as the first
// of them spells them, sorted.
struct ConflictGroup {
    std::vector<std::string> packages;
    std::vector<std::string> paths;
};
// Groups by the set of packages that share a path, in list order of those sets.
std::vector<ConflictGroup> findConflicts(const std::vector<NamedPackage>& packagesInListOrder);

// The name the user knows a program line by ("Korvana\kvui.zip" is "界面UI"); the library
// gives its packages' names, and a line it does not know is shown as the file name.
using PackageNamer = std::function<std::string(std::string_view entry)>;
// The category key of one of the six built-in entries, else empty.
std::string builtInEntryName(std::string_view entry);
// The file in "\Game\Korvana\" that a program line ("Korvana\x.zip", any letter case) names,
// when it names a plain file.
std::optional<std::string> programFileOf(std::string_view line);

// The program's lines of the resource list in list order whose files are readable packages.
std::vector<NamedPackage> mountedPackages(const GameOperation& game, const PackageNamer& nameOf);

// What the done notice of a mount adds when the newly listed entry shares files with the other
// mounted packages: "（与“X”有 N 个相同文件）", several joined by "；"; empty otherwise.
std::string conflictNote(const GameOperation& game, std::string_view entry, const PackageNamer& nameOf);

}  // namespace korvana
