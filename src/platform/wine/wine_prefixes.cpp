/*
 * Finds the Wine prefixes that launchers and tools have set up for a user, pairs them with the
 * wine their launcher configures, and starts programs in the prefix a game belongs to. Session
 * folders feed a list of sources (Lutris, Bottles, Heroic, winetricks, PlayOnLinux, Steam), whose
 * findings meet in one PrefixList that knows a folder by device and inode. The order of the
 * sources matters: the first to name a prefix fixes its label and runner. A start reads the
 * configurations afresh, picks the prefix by the game folder and hands prefix and runner to
 * startWindowsProgram. Configuration files that cannot be read or parsed are skipped, so one
 * broken file costs no more than its own entries.
 */
#include "platform/wine/wine_prefixes.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "platform/desktop/environment.h"
#include "platform/fs/files.h"
#include "platform/fs/folder_listing.h"
#include "platform/text/text.h"
#include "platform/wine/installer_copy.h"
#include "platform/wine/registry.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;

// The Flatpak folders are relative to the home folder, so they may be joined to it only when a
// home is known.
constexpr const char* kLutrisFlatpak = ".var/app/net.lutris.Lutris";
constexpr const char* kBottlesFlatpakData = ".var/app/com.usebottles.bottles/data/bottles";
constexpr const char* kSteamFlatpakRoot = ".var/app/com.valvesoftware.Steam/.local/share/Steam";
constexpr const char* kHeroicFlatpakConfig = ".var/app/com.heroicgameslauncher.hgl/config/heroic";

// The entries of a folder sorted by name; none when it cannot be read.
std::vector<fs::path> entriesByName(const fs::path& folder) {
    std::vector<fs::path> entries;
    // An unreadable folder gives an empty list, so callers can walk optional folders without
    // testing for them first.
    for (const FolderEntry& entry : listFolder(FilePath(folder)).value_or(std::vector<FolderEntry>{}))
        entries.push_back(folder / entry.name);
    // The order counts: PrefixList keeps the first runner of a prefix named twice, and the search
    // for the newest Proton lets the later name win a tie.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// "~/x" below the home, an absolute path as it is; anything else names nothing.
std::optional<fs::path> expandedPath(const std::string& value, const fs::path& home) {
    // With no home known, "~/x" falls through both tests and names nothing, rather than becoming a
    // path relative to the current folder.
    if (value.starts_with("~/") && !home.empty()) return home / value.substr(2);
    if (value.starts_with("/")) return fs::path(value);
    return std::nullopt;
}

// A name from a configuration that becomes one folder of a path: nothing that climbs or descends.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The numbers in a name, in order: "Proton 10.0-3" gives {10, 0, 3}.
std::vector<long> versionNumbers(std::string_view name) {
    std::vector<long> numbers;
    for (size_t i = 0; i < name.size();) {
        if (name[i] < '0' || name[i] > '9') {
            ++i;
            continue;
        }
        long value = 0;
        // The cap at 2^40 keeps a long run of digits from overflowing: the next step reaches at
        // most ten times that plus nine, which a 64-bit long holds.
        for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) value = std::min(value * 10 + (name[i] - '0'), 1L << 40);
        numbers.push_back(value);
    }
    return numbers;
}

// The text of a scalar below a map, empty when it is not there. Throws YAML::Exception for
// documents that are not maps where maps are expected; the callers skip those files.
std::string scalarText(const YAML::Node& node, std::initializer_list<const char*> keys) {
    // A copied Node is a handle on the same document, so the walk moves from map to map without
    // copying any of it.
    YAML::Node current = node;
    for (const char* key : keys) {
        if (!current.IsMap()) return {};
        current.reset(current[key]);  // rebinds; plain assignment would overwrite the document
        if (!current) return {};
    }
    // A list, a map or a null where text was expected counts as not set, the same as a missing
    // key.
    return current.IsScalar() ? current.as<std::string>() : std::string();
}

// Also reads Heroic's .json files, as the YAML parser accepts such JSON. The returned root is a
// map, which lets callers look up keys in it at once; an empty file parses to null and is refused.
std::optional<YAML::Node> loadYaml(const fs::path& file) {
    const auto text = readFile(file);
    if (!text) return std::nullopt;
    try {
        YAML::Node root = YAML::Load(*text);
        if (root.IsMap()) return root;
    } catch (const YAML::Exception&) {
    }
    return std::nullopt;  // not YAML, or not a map: the file is skipped
}

// The prefixes found so far, in the order they were first named. Two paths with the same device
// and inode are one prefix, however they are spelled.
class PrefixList {
public:
    void add(const fs::path& path, std::string source, WineRunner runner = {}, std::vector<fs::path> gameFolders = {}) {
        const auto identity = folderIdentity(path);
        // A path that has no identity, such as a configured prefix that was since deleted, is
        // dropped here, so callers need not check that a folder exists.
        if (!identity) return;
        // The size before the push is the index the new prefix will get. When the identity is
        // already there, insert changes nothing and "at" leads to the earlier entry.
        const auto [at, added] = seen_.insert({{identity->device, identity->inode}, prefixes_.size()});
        if (!added) {  // named again: it keeps its first source and runner, and learns the games
            auto& known = prefixes_[at->second].gameFolders;
            known.insert(known.end(), gameFolders.begin(), gameFolders.end());
            return;
        }
        prefixes_.push_back({path.lexically_normal(), std::move(source), std::move(runner), std::move(gameFolders)});
    }
    // Every folder below parent, as a prefix named by source and the folder's name.
    void addEachFolderIn(const fs::path& parent, const std::string& source) {
        for (const fs::path& folder : entriesByName(parent)) add(folder, source + "（" + folder.filename().string() + "）");
    }
    // Empties the list while seen_ keeps its indexes, so nothing may be added afterwards.
    std::vector<WinePrefix> take() { return std::move(prefixes_); }

private:
    std::vector<WinePrefix> prefixes_;
    // Device and inode to an index in prefixes_. An index stays right when the vector grows, where
    // a pointer or reference would not.
    std::map<std::pair<std::uint64_t, std::uint64_t>, size_t> seen_;
};

// Lutris's runner of a version: its own wine below its data folder, or the system's ("system").
// Without a version Lutris picks its own default, which is not written anywhere we can read.
WineRunner lutrisRunner(const std::string& version, const fs::path& lutrisData) {
    WineRunner runner;
    if (version.empty()) {
        // The launcher stays empty, so chooseWine takes the system's wine and shows this notice
        // beside it.
        runner.notice = "Lutris 的游戏和 wine 运行器设置都没有指定版本，Lutris 自己会用它的默认运行器";
    } else if (version != "system") {
        runner.launcher = "Lutris";
        runner.name = version;
        // A version that is no plain name, such as "../x", leaves the wine path empty while the
        // launcher is set. chooseWine then reports the runner as not installed instead of quietly
        // using the system's wine.
        if (isPlainName(version)) runner.wine = lutrisData / "runners/wine" / version / "bin/wine";
    }
    return runner;
}

// The version that Lutris's wine runner settings (runners/wine.yml) choose for games without one.
std::string lutrisDefaultVersion(std::initializer_list<fs::path> lutrisFolders) {
    // The first folder whose file gives a version wins, so callers pass the configuration folder
    // before the data folder.
    for (const fs::path& folder : lutrisFolders) {
        if (const auto root = loadYaml(folder / "runners/wine.yml")) {
            try {
                if (std::string version = scalarText(*root, {"wine", "version"}); !version.empty()) return version;
            } catch (const YAML::Exception&) {
            }
        }
    }
    return {};
}

// Lutris: a game configuration names its prefix, its environment and its wine version.
void addLutrisGames(PrefixList& list, const fs::path& games, const fs::path& lutrisData, const std::string& defaultVersion,
                    const std::string& source, const fs::path& home) {
    for (const fs::path& file : entriesByName(games)) {
        if (file.extension() != ".yml" && file.extension() != ".yaml") continue;
        const auto root = loadYaml(file);
        if (!root) continue;
        try {
            std::string version = scalarText(*root, {"wine", "version"});
            // The game's own version goes before the default one; when both are empty,
            // lutrisRunner falls back to the system's wine with a notice.
            WineRunner runner = lutrisRunner(version.empty() ? defaultVersion : version, lutrisData);
            std::string environmentPrefix;
            if (const YAML::Node system = (*root)["system"]; system && system.IsMap()) {
                if (const YAML::Node env = system["env"]; env && env.IsMap()) {
                    for (const auto& entry : env) {
                        // Converting a list or map to text would throw and lose the whole game, so
                        // just this variable is passed over.
                        if (!entry.second.IsScalar()) continue;
                        const std::string name = entry.first.as<std::string>(), value = entry.second.as<std::string>();
                        if (name == "WINEPREFIX") environmentPrefix = value;
                        // WINEPREFIX is kept in the list too; wineCommandFor leaves it out and
                        // sets the variable from the prefix chosen here.
                        runner.environment.push_back(name + "=" + value);
                    }
                }
            }
            // Three sources in falling order: the game's prefix setting, the WINEPREFIX of its
            // environment, and last the prefix that its executable lies in.
            std::optional<fs::path> prefix = expandedPath(scalarText(*root, {"game", "prefix"}), home);
            if (!prefix) prefix = expandedPath(environmentPrefix, home);
            if (!prefix) {
                if (const auto exe = expandedPath(scalarText(*root, {"game", "exe"}), home)) prefix = winePrefixHolding(*exe);
            }
            if (!prefix) continue;
            // The configuration's file name goes into the label, which tells apart the prefixes of
            // several games.
            list.add(*prefix, source + "（" + file.filename().string() + "）", std::move(runner));
        } catch (const YAML::Exception&) {
        }
    }
}

// Bottles: the bottles of its data folder and of its custom bottles folder.
void addBottles(PrefixList& list, const fs::path& data, const std::string& source, bool flatpak, const fs::path& home) {
    std::vector<fs::path> folders = entriesByName(data / "bottles");
    if (const auto settings = loadYaml(data / "data.yml")) {
        try {
            if (const auto custom = expandedPath(scalarText(*settings, {"custom_bottles_path"}), home)) {
                const auto more = entriesByName(*custom);
                // The custom folder's bottles come after those of the data folder, so a bottle
                // reached through both keeps the label made from the first.
                folders.insert(folders.end(), more.begin(), more.end());
            }
        } catch (const YAML::Exception&) {
        }
    }
    for (const fs::path& folder : folders) {
        fs::path bottle = folder;
        std::string name = folder.filename().string(), runnerName;
        try {
            // A placeholder stands in the bottles folder for a bottle kept elsewhere. It has to be
            // followed before bottle.yml is read, since that file lies in the real folder.
            if (const auto placeholder = loadYaml(folder / "placeholder.yml")) {
                if (const auto path = expandedPath(scalarText(*placeholder, {"Path"}), home)) bottle = *path;
            }
            if (const auto config = loadYaml(bottle / "bottle.yml")) {
                // The configured name replaces the folder's name because bottles-cli is given it
                // to find the bottle; the two can differ.
                if (const std::string named = scalarText(*config, {"Name"}); !named.empty()) name = named;
                runnerName = scalarText(*config, {"Runner"});
            }
        } catch (const YAML::Exception&) {
        }
        WineRunner runner;
        if (flatpak) {
            // A bottle of the Flatpak gets no wine path: chooseWine builds a "flatpak run" command
            // from the bottle's name alone.
            runner.flatpakBottle = name;
        } else if (!runnerName.empty() && !runnerName.starts_with("sys-")) {  // "sys-wine-9.0": the system's wine
            runner.launcher = "Bottles";
            runner.name = runnerName;
            // The runners lie in the Bottles data folder even when the bottle itself is in the
            // custom folder or behind a placeholder.
            runner.wine = data / "runners" / runnerName / "bin/wine";
        }
        list.add(bottle, source + "（" + name + "）", std::move(runner));
    }
}

// The paths a libraryfolders.vdf lists: the "path" of each library, or in the older format the
// value of each numbered key.
std::vector<fs::path> steamLibraryPaths(const fs::path& vdf) {
    std::vector<fs::path> paths;
    const auto text = readFile(vdf);
    if (!text) return paths;
    std::vector<std::string> strings;  // the quoted strings of the current block
    int depth = 0;
    for (size_t i = 0; i < text->size(); ++i) {
        const char c = (*text)[i];
        if (c == '{' || c == '}') {
            // Clearing at a brace drops the block's name. In "0" { "path" "/mnt/g" } the "0" would
            // otherwise pair with "path", and the library would be missed.
            depth += c == '{' ? 1 : -1;
            strings.clear();
        } else if (c == '"') {
            std::string value;
            for (++i; i < text->size() && (*text)[i] != '"'; ++i) {
                // A backslash makes the next character stand for itself, so an escaped quote does
                // not end the string.
                if ((*text)[i] == '\\' && i + 1 < text->size()) ++i;
                value.push_back((*text)[i]);
            }
            strings.push_back(std::move(value));
            if (strings.size() < 2) continue;
            const std::string& key = strings[0];
            const bool numbered = !key.empty() && std::all_of(key.begin(), key.end(), [](char k) { return k >= '0' && k <= '9'; });
            // The depth keeps other numbered pairs out: in the older format "1" "/mnt/g" sits at
            // depth 1, while the newer one lists app numbers with sizes deeper down, which are no
            // paths.
            if (equalsIgnoringCase(key, "path") || (depth == 1 && numbered)) paths.emplace_back(strings[1]);
            // The pair is used up whether it was a path or not, so the next string is a key again.
            strings.clear();
        }
    }
    return paths;
}

// The Steam libraries of a home folder, listed once by device and inode even if several roots lead
// to the same place, and the choice of a Proton from among them.
class SteamLibraries {
public:
    explicit SteamLibraries(const fs::path& home) {
        for (const fs::path& root : {home / ".steam/steam", home / ".local/share/Steam", home / kSteamFlatpakRoot}) {
            // A root without steamapps holds no library; the ones its libraryfolders.vdf names are
            // added right after the root itself.
            if (!folderExists(root / "steamapps")) continue;
            add(root);
            for (const fs::path& library : steamLibraryPaths(root / "steamapps/libraryfolders.vdf")) add(library);
        }
    }
    const std::vector<fs::path>& folders() const { return folders_; }

    // The wine of the Proton a compatdata prefix was made with (its config_info names it), else
    // of the newest Proton of any library.
    WineRunner protonOf(const fs::path& compatdata) const {
        // The answer for when no Proton is found; it still names Steam Proton as the launcher, so
        // chooseWine reports a missing runner rather than taking the system's wine.
        WineRunner runner{"Steam Proton", "Proton", {}, {}, {}};
        if (const auto info = readFile(compatdata / "config_info")) {
            for (const std::string_view line : splitLines(*info)) {
                for (const char* part : {"/files/", "/dist/"}) {
                    const size_t at = line.find(part);
                    if (at == std::string_view::npos) continue;
                    // For a line ".../common/Proton 9.0/files/share/fonts/" this is
                    // ".../common/Proton 9.0", the part before "/files/".
                    const fs::path proton(line.substr(0, at));
                    // The + 1 skips the leading slash, as joining an absolute path would discard
                    // the Proton folder. A Proton that was removed fails the test, and the search
                    // goes on to the newest one.
                    if (fileExists(proton / (part + 1) / "bin/wine")) return named(proton, proton / (part + 1) / "bin/wine");
                }
            }
        }
        // Else the newest numbered Proton ("Proton 10.0" before "Proton 9.0"); one without a
        // number ("Proton - Experimental", "Proton Hotfix") only when there is none, last by name.
        std::optional<std::pair<std::vector<long>, WineRunner>> newest;
        for (const fs::path& library : folders_) {
            for (const fs::path& proton : entriesByName(library / "steamapps/common")) {
                if (!proton.filename().string().starts_with("Proton")) continue;
                for (const char* part : {"files", "dist"}) {
                    if (!fileExists(proton / part / "bin/wine")) continue;
                    std::vector<long> version = versionNumbers(proton.filename().string());
                    // Vectors compare number by number, so {10, 0} beats {9, 0} although "10"
                    // sorts before "9" as text. A name without numbers gives an empty vector,
                    // which is less than any other.
                    if (!newest || version >= newest->first) newest.emplace(std::move(version), named(proton, proton / part / "bin/wine"));
                    // One wine per Proton is enough: "dist" is tried only when "files" has none.
                    break;
                }
            }
        }
        if (newest) return newest->second;
        // The pattern is text for the user, not a path to open: chooseWine finds no such file and
        // shows where a Proton was looked for.
        runner.wine = (folders_.empty() ? fs::path("~/.steam/steam") : folders_.front()) / "steamapps/common/Proton*/files/bin/wine";
        return runner;
    }

private:
    static WineRunner named(const fs::path& proton, const fs::path& wine) {
        return WineRunner{"Steam Proton", proton.filename().string(), wine, {}, {}};
    }
    void add(const fs::path& library) {
        const auto identity = folderIdentity(library);
        // Must come before the push, as the default roots and the libraries file can name the same
        // folder.
        if (!identity || !seen_.insert({identity->device, identity->inode}).second) return;
        folders_.push_back(library);
    }
    std::vector<fs::path> folders_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen_;
};

void addProtonPrefixes(PrefixList& list, const fs::path& home) {
    const SteamLibraries steam(home);
    for (const fs::path& library : steam.folders()) {
        for (const fs::path& compatdata : entriesByName(library / "steamapps/compatdata")) {
            // The prefix is the pfx folder, but config_info lies one level up, so protonOf is
            // given the compatdata folder.
            list.add(compatdata / "pfx", "Steam Proton（" + compatdata.filename().string() + "）", steam.protonOf(compatdata));
        }
    }
}

// PlayOnLinux: each prefix's playonlinux.cfg names the wine version it runs with (VERSION=) and
// its architecture (ARCH=); without a version, the system's wine.
void addPlayOnLinux(PrefixList& list, const fs::path& root) {
    for (const fs::path& prefix : entriesByName(root / "wineprefix")) {
        // "x86" holds for a configuration without ARCH, or with an empty one.
        std::string version, arch = "x86";
        if (const auto config = readFile(prefix / "playonlinux.cfg")) {
            for (const std::string_view line : splitLines(*config)) {
                const size_t equals = line.find('=');
                if (equals == std::string_view::npos) continue;
                const std::string_view key = trimBlanks(line.substr(0, equals)), value = trimBlanks(line.substr(equals + 1));
                if (key == "VERSION") version = value;
                if (key == "ARCH" && !value.empty()) arch = value;
            }
        }
        WineRunner runner;
        if (!version.empty()) {
            runner.launcher = "PlayOnLinux";
            runner.name = version + "（" + arch + "）";
            // VERSION=5.0 with ARCH=amd64 gives wine/linux-amd64/5.0/bin/wine below the root. As
            // both come from a file, neither may climb out of that folder; if one would, the wine
            // stays empty and the start fails with a message.
            if (isPlainName(version) && isPlainName(arch)) runner.wine = root / "wine" / ("linux-" + arch) / version / "bin/wine";
        }
        list.add(prefix, "PlayOnLinux（" + prefix.filename().string() + "）", std::move(runner));
    }
}

// Heroic: GamesConfig/<app>.json holds { "<app>": { "winePrefix", "wineVersion": { "bin",
// "name", "type" } } }; what a game leaves out, config.json's "defaultSettings" give. A Proton's
// prefix is the pfx folder below winePrefix, and its wine lies beside its proton script.
// Sideloaded apps (sideload_apps/library.json) name their game folder.
void addHeroic(PrefixList& list, const fs::path& config, const std::string& source, const fs::path& home) {
    // Without a config.json this stays a null node, for which the lookup below returns an empty
    // text.
    YAML::Node defaults;
    if (const auto global = loadYaml(config / "config.json")) defaults.reset(std::as_const(*global)["defaultSettings"]);
    // The game's setting, else the default one.
    const auto setting = [&defaults](const YAML::Node& root, const std::string& app, std::initializer_list<const char*> keys) {
        // Settings fall back one by one: a game that sets winePrefix but no wineVersion takes its
        // prefix from its own file and its wine from the defaults. An empty text counts as not
        // set.
        if (const YAML::Node own = root[app]; own && own.IsMap())
            if (std::string value = scalarText(own, keys); !value.empty()) return value;
        return defaults && defaults.IsMap() ? scalarText(defaults, keys) : std::string();
    };
    std::map<std::string, std::vector<fs::path>> gameFoldersOf;
    if (const auto library = loadYaml(config / "sideload_apps/library.json")) {
        // The try surrounds the whole loop, so a malformed entry ends the reading but keeps the
        // folders gathered before it.
        try {
            if (const YAML::Node games = (*library)["games"]; games && games.IsSequence()) {
                for (const YAML::Node& game : games) {
                    const std::string app = scalarText(game, {"app_name"});
                    // The second path names a program file, not a folder. winePrefixOfGame copes
                    // with that, since it also accepts a named path that lies below the game
                    // folder.
                    for (const auto& keys : {std::initializer_list<const char*>{"folder_name"}, {"install", "executable"}})
                        if (const auto path = expandedPath(scalarText(game, keys), home)) gameFoldersOf[app].push_back(*path);
                }
            }
        } catch (const YAML::Exception&) {
        }
    }
    for (const fs::path& file : entriesByName(config / "GamesConfig")) {
        if (file.extension() != ".json") continue;
        // The file's stem is also the key of the game's settings inside it: "abc.json" holds them
        // under "abc".
        const std::string app = file.stem().string();
        const auto root = loadYaml(file);
        if (!root) continue;
        try {
            const auto prefix = expandedPath(setting(*root, app, {"winePrefix"}), home);
            if (!prefix) continue;
            const fs::path bin = setting(*root, app, {"wineVersion", "bin"});
            const std::string type = setting(*root, app, {"wineVersion", "type"});
            std::string name = setting(*root, app, {"wineVersion", "name"});
            WineRunner runner;
            fs::path winePrefix = *prefix;
            if (type == "proton") {
                winePrefix /= "pfx";
                const fs::path proton = bin.parent_path();
                // The files path is taken without a check; if it is missing too, chooseWine names
                // it in its failure.
                runner.wine = fileExists(proton / "dist/bin/wine") ? proton / "dist/bin/wine" : proton / "files/bin/wine";
            } else if (!bin.empty()) {
                runner.wine = bin;
            }
            // With no wine configured the launcher stays empty as well, which stands for the
            // system's wine.
            if (!runner.wine.empty()) {
                runner.launcher = "Heroic";
                runner.name = name.empty() ? bin.string() : std::move(name);
            }
            // Looking up an app that the sideload library does not list gives an empty list of
            // folders.
            list.add(winePrefix, source + "（" + file.filename().string() + "）", std::move(runner), gameFoldersOf[app]);
        } catch (const YAML::Exception&) {
        }
    }
}

fs::path variableOr(const char* name, const fs::path& fallback) {
    const char* value = std::getenv(name);
    // An empty or relative value counts as unset, so the resulting folder does not depend on the
    // current directory.
    return value && *value == '/' ? fs::path(value) : fallback;
}

// The game folder serves to choose the prefix, while exe and workingFolder may lie elsewhere. An
// inheritedFd of -1 means that nothing is handed to the program.
StartOutcome startInPrefixOfGame(const fs::path& exe, const fs::path& gameFolder, const fs::path& workingFolder,
                                 std::function<void()> whenEnded = {}, int inheritedFd = -1) {
    WinePrefix prefix = launchPrefixOfGame(gameFolder);
    return startWindowsProgram(WineProgram{exe, std::move(prefix.path), workingFolder, std::move(prefix.runner), inheritedFd},
                               kWineWatchPeriod, std::move(whenEnded));
}

}  // namespace

SessionFolders currentSessionFolders() {
    SessionFolders session;
    session.home = homeFolder();
    // Stays empty when neither the variable nor a home is known; knownWinePrefixes skips the
    // sources below an empty folder.
    session.configHome = variableOr("XDG_CONFIG_HOME", session.home.empty() ? fs::path() : session.home / ".config");
    session.dataHome = variableOr("XDG_DATA_HOME", session.home.empty() ? fs::path() : session.home / ".local/share");
    const char* prefix = std::getenv("WINEPREFIX");
    session.winePrefix = prefix ? prefix : "";
    return session;
}

std::vector<WinePrefix> knownWinePrefixes(const SessionFolders& session) {
    PrefixList list;
    const fs::path& home = session.home;
    // Being first, the prefixes of WINEPREFIX and ~/.wine keep the system's wine even if a
    // launcher's configuration names them later.
    if (!session.winePrefix.empty()) list.add(session.winePrefix, "WINEPREFIX");
    if (!home.empty()) list.add(home / ".wine", "~/.wine");
    const fs::path lutrisConfig = session.configHome.empty() ? fs::path() : session.configHome / "lutris";
    const fs::path lutrisData = session.dataHome.empty() ? fs::path() : session.dataHome / "lutris";
    // Settled once from both folders, because the games of either may lack a version.
    const std::string lutrisDefault = lutrisDefaultVersion({lutrisConfig, lutrisData});
    // Games are read from both folders, but the runners are looked up in the data folder in either
    // case.
    if (!lutrisConfig.empty()) addLutrisGames(list, lutrisConfig / "games", lutrisData, lutrisDefault, "Lutris", home);
    if (!lutrisData.empty()) addLutrisGames(list, lutrisData / "games", lutrisData, lutrisDefault, "Lutris", home);
    if (!home.empty()) {
        const fs::path flatpak = home / kLutrisFlatpak;
        // The Flatpak has its own settings and runners, so its games must not take the default of
        // the Lutris installed outside it.
        const std::string flatpakDefault = lutrisDefaultVersion({flatpak / "config/lutris", flatpak / "data/lutris"});
        addLutrisGames(list, flatpak / "config/lutris/games", flatpak / "data/lutris", flatpakDefault, "Lutris Flatpak", home);
        addLutrisGames(list, flatpak / "data/lutris/games", flatpak / "data/lutris", flatpakDefault, "Lutris Flatpak", home);
    }
    if (!session.dataHome.empty()) addBottles(list, session.dataHome / "bottles", "Bottles", false, home);
    if (!home.empty()) addBottles(list, home / kBottlesFlatpakData, "Bottles Flatpak", true, home);
    if (!session.configHome.empty()) addHeroic(list, session.configHome / "heroic", "Heroic", home);
    if (!home.empty()) addHeroic(list, home / kHeroicFlatpakConfig, "Heroic Flatpak", home);
    if (!session.dataHome.empty()) list.addEachFolderIn(session.dataHome / "wineprefixes", "winetricks");
    if (!home.empty()) {
        addPlayOnLinux(list, home / ".PlayOnLinux");
        // Last: a Steam library holds a prefix per Steam game, and the game is seldom among them.
        addProtonPrefixes(list, home);
    }
    return list.take();
}

std::vector<WinePrefix> knownWinePrefixes() { return knownWinePrefixes(currentSessionFolders()); }

namespace {

// Whether path is folder or lies below it, links followed.
bool isWithin(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(path, error), realFolder = fs::weakly_canonical(folder, error);
    // An empty folder has no components and would count as containing every path.
    if (error || realFolder.empty()) return false;
    // Compares whole components, so /games/lol2 is not within /games/lol, as a comparison of text
    // would have it. The path is within when the folder's components run out first; a folder is
    // within itself.
    const auto [end, at] = std::mismatch(realFolder.begin(), realFolder.end(), real.begin(), real.end());
    return end == realFolder.end();
}

}  // namespace

std::optional<WinePrefix> winePrefixOfGame(const fs::path& gameFolder, const std::vector<WinePrefix>& known) {
    if (gameFolder.empty()) return std::nullopt;
    // The surest sign comes first: a game inside a prefix belongs to it, and a match here spares
    // reading the registries of the known prefixes.
    const fs::path holding = winePrefixHolding(gameFolder);
    std::error_code error;
    if (!holding.empty()) {
        for (const WinePrefix& prefix : known)
            if (fs::equivalent(prefix.path, holding, error)) return prefix;
    }
    // For a game outside its prefix, say on another disk: a launcher's game folders are tried
    // first, then the install path in the prefix's registry. The first known prefix that matches
    // wins, so the order of the list decides.
    for (const WinePrefix& prefix : known) {
        // Either may contain the other: a launcher can name a parent of the game folder, or a
        // program inside it.
        for (const fs::path& named : prefix.gameFolders)
            if (isWithin(gameFolder, named) || isWithin(named, gameFolder)) return prefix;
        for (const fs::path& named : gameInstallPaths(prefix.path))
            if (fs::equivalent(named, gameFolder, error)) return prefix;
    }
    // A prefix that no source listed comes last, so a known one that claims the game is preferred.
    // Its runner is the default, the system's wine.
    if (!holding.empty()) return WinePrefix{holding, "包含游戏目录", {}};
    return std::nullopt;
}

// Gives an answer for any game folder: the prefix that claims it, else WINEPREFIX, else ~/.wine.
WinePrefix launchPrefixOfGame(const fs::path& gameFolder) {
    const SessionFolders session = currentSessionFolders();
    if (auto prefix = winePrefixOfGame(gameFolder, knownWinePrefixes(session))) return std::move(*prefix);
    if (!session.winePrefix.empty()) return WinePrefix{session.winePrefix, "游戏目录不在已知的前缀中：WINEPREFIX", {}};
    // Without a home the path is empty; wineCommandFor then sets no WINEPREFIX and leaves the
    // choice to wine.
    return WinePrefix{session.home.empty() ? fs::path() : session.home / ".wine", "游戏目录不在已知的前缀中：wine 的默认前缀", {}};
}

StartOutcome startGameLauncher(const fs::path& launcher, const fs::path& gameFolder) {
    // The launcher runs in its own folder, whereas the installer below runs in the game folder.
    return startInPrefixOfGame(launcher, gameFolder, launcher.parent_path());
}

StartOutcome startInstallerInGamePrefix(const fs::path& installer, const fs::path& gameFolder,
                                        std::function<void()> whenEnded) {
    // The installer's wine inherits the lock of its private copy: the copy stays while it runs.
    const UniqueFd lock = installerCopyLock(installer);
    // The lock has to stay open until the start has returned, so that wine can inherit it. Our own
    // descriptor closes after that, and the inherited one keeps the copy from being removed as
    // abandoned.
    return startInPrefixOfGame(installer, gameFolder, gameFolder, std::move(whenEnded), lock.get());
}

}  // namespace korvana
