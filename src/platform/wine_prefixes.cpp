/*
 * Gathers candidate Wine prefixes from fixed places under the home folder and picks the one a game
 * folder belongs to. Each candidate passes through one list that drops missing folders and
 * repeats, so the order of the calls sets both the search order and the label a prefix keeps. The
 * lookup builds that list afresh on each call and compares what each prefix's registry names with
 * the game folder. Starting a program runs that lookup first.
 */
#include "platform/wine_prefixes.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdlib>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;

// The entries of a folder sorted by name; none when it cannot be read.
std::vector<fs::path> entriesByName(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    // The error code overloads keep an unreadable folder from throwing; a failure partway ends the
    // loop with the entries read so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    // Directory iteration has no defined order, so sorting keeps the search order the same from
    // run to run.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The `prefix` of the `game` section of a Lutris game configuration.
std::optional<fs::path> lutrisPrefix(const fs::path& file, const fs::path& home) {
    const auto text = readFile(file);
    if (!text) return std::nullopt;
    std::string value;
    try {
        const YAML::Node root = YAML::Load(*text);
        if (!root.IsMap()) return std::nullopt;
        const YAML::Node game = root["game"];
        if (!game || !game.IsMap()) return std::nullopt;
        const YAML::Node prefix = game["prefix"];
        if (!prefix || !prefix.IsScalar()) return std::nullopt;
        value = prefix.as<std::string>();
    } catch (const YAML::Exception&) {
        return std::nullopt;  // not YAML: the file is skipped like one without a prefix
    }
    // With home "/home/u", "~/Games/lol" becomes "/home/u/Games/lol". Both characters are cut
    // because joining a path that begins with "/" would replace home.
    if (value.starts_with("~/") && !home.empty()) return home / value.substr(2);
    // Relative values, the empty one and "~/" without a home end here; a relative path would
    // depend on the working directory.
    if (!value.starts_with("/")) return std::nullopt;
    return fs::path(value);
}

class PrefixList {
public:
    void add(const fs::path& path, std::string source) {
        if (path.empty() || !folderExists(path)) return;
        std::error_code error;
        // Compares the folders themselves, so a symbolic link or another spelling counts as a
        // repeat. If the comparison fails it yields false and the path is still added.
        for (const WinePrefix& known : prefixes_)
            if (fs::equivalent(known.path, path, error)) return;
        prefixes_.push_back({path.lexically_normal(), std::move(source)});
    }
    // Every folder below parent, as a prefix named by source and the folder's name.
    void addEachFolderIn(const fs::path& parent, const std::string& source) {
        for (const fs::path& folder : entriesByName(parent)) add(folder, source + "（" + folder.filename().string() + "）");
    }
    // Moves the entries out, so this has to be the last call on the list.
    std::vector<WinePrefix> take() { return std::move(prefixes_); }

private:
    std::vector<WinePrefix> prefixes_;
};

}  // namespace

std::vector<WinePrefix> knownWinePrefixes(const fs::path& home, const std::string& winePrefixVariable) {
    PrefixList list;
    if (!winePrefixVariable.empty()) list.add(winePrefixVariable, "WINEPREFIX");
    // Without a home the paths below would turn relative, so at most the variable's prefix is
    // returned.
    if (home.empty()) return list.take();
    list.add(home / ".wine", "~/.wine");
    for (const char* folder : {".config/lutris/games", ".local/share/lutris/games"}) {
        for (const fs::path& file : entriesByName(home / folder)) {
            if (file.extension() != ".yml" && file.extension() != ".yaml") continue;
            if (const auto prefix = lutrisPrefix(file, home))
                list.add(*prefix, "Lutris（" + file.filename().string() + "）");
        }
    }
    list.addEachFolderIn(home / ".local/share/bottles/bottles", "Bottles");
    list.addEachFolderIn(home / ".var/app/com.usebottles.bottles/data/bottles/bottles", "Bottles Flatpak");
    list.addEachFolderIn(home / ".PlayOnLinux/wineprefix", "PlayOnLinux");
    return list.take();
}

std::vector<WinePrefix> knownWinePrefixes() {
    const char* variable = std::getenv("WINEPREFIX");
    // A std::string must not be built from a null pointer, so an unset variable is passed as empty
    // text.
    return knownWinePrefixes(homeFolder(), variable ? variable : "");
}

std::optional<WinePrefix> winePrefixOfGame(const fs::path& gameFolder) {
    if (gameFolder.empty()) return std::nullopt;
    std::error_code error;
    for (WinePrefix& prefix : knownWinePrefixes()) {
        const auto named = readGameInstallPath(prefix.path);
        // A registry path that no longer exists gives an error and false, and the search goes on.
        if (named && fs::equivalent(*named, gameFolder, error)) return std::move(prefix);
    }
    // Tried last: a folder inside one prefix still belongs to another whose registry names it.
    if (fs::path holding = winePrefixHolding(gameFolder); !holding.empty())
        return WinePrefix{std::move(holding), "包含游戏目录"};
    return std::nullopt;
}

ProgramStart startInGamePrefix(const fs::path& exe, const fs::path& gameFolder, std::function<void()> whenEnded) {
    const auto prefix = winePrefixOfGame(gameFolder);
    return startWindowsProgram(exe, prefix ? prefix->path : fs::path(), std::move(whenEnded));
}

}  // namespace korvana
