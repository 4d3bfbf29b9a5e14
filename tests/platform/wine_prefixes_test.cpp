/*
 * Lays out the files of Wine launchers in a temporary home and checks which prefixes
 * knownWinePrefixes finds there, under what source, and with which wine. SessionFolders carries
 * home, the config and data folders and WINEPREFIX, which lets a test point the search at its own
 * folders. The list is then handed to winePrefixOfGame, which picks the prefix a game folder
 * belongs to. Files must be on disk before the search, since they are read when it is called. The
 * helpers paste paths into JSON by hand and need python3 with PyYAML.
 */
#include "platform/wine/wine_prefixes.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/desktop/process.h"
#include "support/temp_dir.h"
#include "support/wine_prefix_fixture.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeBytes;

// A configuration as the launchers write it: PyYAML's safe_dump of the JSON document, which
// writes Chinese as \uXXXX escapes.
void writeYaml(const fs::path& file, const std::string& json) {
    fs::create_directories(file.parent_path());
    // The path and the JSON go in as arguments, sys.argv[1] and sys.argv[2], so they need no
    // quoting inside the Python source.
    const auto run = runAndCapture({"python3", "-c",
                                    "import json, sys, yaml\n"
                                    "yaml.safe_dump(json.loads(sys.argv[2]), open(sys.argv[1], 'w'), default_flow_style=False)\n",
                                    file.string(), json});
    // ASSERT_EQ returns from this helper alone, which is why it must return void: after a failure
    // the calling test goes on, with the file absent or incomplete.
    ASSERT_EQ(run.exitStatus, 0) << json;
}

// A JSON file as Heroic writes it: JSON.stringify(config, null, 2), Chinese as it is.
void writeJson(const fs::path& file, const std::string& json) {
    fs::create_directories(file.parent_path());
    const auto run = runAndCapture({"python3", "-c",
                                    "import json, sys\n"
                                    "open(sys.argv[1], 'w', encoding='utf-8').write(json.dumps(json.loads(sys.argv[2]), indent=2, ensure_ascii=False))\n",
                                    file.string(), json});
    ASSERT_EQ(run.exitStatus, 0) << json;
}

// GamesConfig/<app>.json with the settings Heroic keeps for the game.
void writeHeroicGame(const fs::path& heroic, const std::string& app, const fs::path& prefix, const fs::path& bin,
                     const std::string& name, const std::string& type) {
    // The outer key and the file name must both be app, because a file whose settings stand under
    // another name is skipped. The parts are pasted in unescaped, so none may hold a quote or a
    // backslash.
    writeJson(heroic / "GamesConfig" / (app + ".json"),
              "{\"" + app + "\": {\"autoInstallDxvk\": true, \"enviromentOptions\": [], \"winePrefix\": \"" + prefix.string() +
                  "\", \"wineVersion\": {\"bin\": \"" + bin.string() + "\", \"name\": \"" + name + "\", \"type\": \"" + type +
                  "\"}}, \"version\": \"v0\", \"explicit\": true}");
}

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// A folder that Wine made a prefix of.
fs::path prefixAt(const fs::path& path) {
    // The search doesn't ask for these contents: EveryKindInSearchOrder gets bare folders listed.
    // They matter where a path is cut at drive_c or the registry is read.
    fs::create_directories(path / "drive_c");
    writeBytes(path / "system.reg", "WINE REGISTRY Version 2\n");
    return path;
}

// "path (source)" of each prefix, with the home's path cut to "~".
std::vector<std::string> described(const std::vector<WinePrefix>& prefixes, const fs::path& home) {
    std::vector<std::string> out;
    for (const WinePrefix& prefix : prefixes) {
        std::string path = prefix.path.string();
        // The temporary home has another name in each run; cutting it leaves text that can be
        // compared with constants.
        if (path.starts_with(home.string())) path = "~" + path.substr(home.string().size());
        out.push_back(path + " (" + prefix.source + ")");
    }
    return out;
}

SessionFolders sessionOf(const TempDir& home, std::string winePrefix = {}) {
    // These are the XDG defaults below home, while the layout table uses home/config and
    // home/data. The last member plays the part of $WINEPREFIX; empty, it adds no prefix.
    return {home.path(), home / ".config", home / ".local/share", std::move(winePrefix)};
}

// What `status` adds to the system's wine when Lutris would pick a runner of its own.
constexpr const char* kLutrisOwnDefault = "Lutris 的游戏和 wine 运行器设置都没有指定版本，Lutris 自己会用它的默认运行器";

// One row of the table: make builds the files and returns the path to expect, while source and
// runner hold the rest of the expected WinePrefix. Each row runs in a home of its own and must
// produce exactly one prefix.
struct Layout {
    const char* name;
    // Lays the launcher's files out below home (session gives its XDG folders); returns the
    // prefix the launcher keeps the game in.
    std::function<fs::path(const fs::path& home, const SessionFolders& session)> make;
    std::string source;
    // The rows fill it by position: launcher, name, wine, environment, flatpakBottle, notice. An
    // empty launcher and wine stand for the system's wine, unless flatpakBottle names a bottle to
    // run.
    WineRunner runner;  // with paths relative to the home
};

TEST(WinePrefixes, EachLauncherLayoutGivesItsPrefixAndItsWine) {
    const Layout layouts[] = {
        {"Lutris in $XDG_CONFIG_HOME, a Chinese prefix, its runner and environment",
         [](const fs::path& home, const SessionFolders& s) {
             // Here the prefix is stated outright, and the entry of system: env: must come out as
             // DXVK_HUD=1. No runner is put on disk: its path is composed from lutris/runners/wine
             // in the data folder, the version and bin/wine, though the settings lie in the config
             // folder.
             const auto prefix = prefixAt(home / "Games/英雄联盟");
             writeYaml(s.configHome / "lutris/games/lol-1.yml",
                       "{\"game\": {\"exe\": " + quoted(prefix / "drive_c/LOL/TCLS/Client.exe") + ", \"prefix\": " +
                           quoted(prefix) + "}, \"system\": {\"env\": {\"DXVK_HUD\": \"1\"}}, \"wine\": {\"version\": \"lutris-7.2\"}}");
             return prefix;
         },
         "Lutris（lol-1.yml）",
         {"Lutris", "lutris-7.2", "data/lutris/runners/wine/lutris-7.2/bin/wine", {"DXVK_HUD=1"}, {}}},
        {"Lutris in $XDG_DATA_HOME, the prefix from system: env:, the system's wine",
         [](const fs::path& home, const SessionFolders& s) {
             const auto prefix = prefixAt(home / "Games/lol");
             // The exe lies in no prefix, so the path can come from WINEPREFIX alone. The variable
             // is also expected in the runner's environment, where the row writes ~ for a path
             // known only at run time.
             writeYaml(s.dataHome / "lutris/games/lol.yml",
                       "{\"game\": {\"exe\": \"/nowhere/Client.exe\"}, \"system\": {\"env\": {\"WINEPREFIX\": " + quoted(prefix) +
                           "}}, \"wine\": {\"version\": \"system\"}}");
             return prefix;
         },
         "Lutris（lol.yml）",
         {"", "", {}, {"WINEPREFIX=" + std::string("~") /* replaced below */}, {}}},
        {"Lutris Flatpak, the prefix holding game: exe:",
         [](const fs::path& home, const SessionFolders&) {
             const auto prefix = prefixAt(home / "Games/lol");
             // No prefix is given: it is what stands before drive_c in the exe path, so
             // Games/lol/drive_c/Riot/TCLS/Client.exe gives Games/lol. The runner is expected in
             // the Flatpak's own data folder, not the session's.
             writeYaml(home / ".var/app/net.lutris.Lutris/config/lutris/games/lol.yml",
                       "{\"game\": {\"exe\": " + quoted(prefix / "drive_c/Riot/TCLS/Client.exe") +
                           "}, \"wine\": {\"version\": \"wine-ge-8-26-x86_64\"}}");
             return prefix;
         },
         "Lutris Flatpak（lol.yml）",
         {"Lutris", "wine-ge-8-26-x86_64", ".var/app/net.lutris.Lutris/data/lutris/runners/wine/wine-ge-8-26-x86_64/bin/wine", {}, {}}},
        {"Lutris Flatpak's data folder, ~ in the prefix",
         [](const fs::path& home, const SessionFolders&) {
             const auto prefix = prefixAt(home / "Games/lol");
             // Game files may lie in the data folder as well as in config. The ~ is expanded by
             // the search, as no shell does it, and the missing version leads to the notice.
             writeYaml(home / ".var/app/net.lutris.Lutris/data/lutris/games/lol.yml", "{\"game\": {\"prefix\": \"~/Games/lol\"}}");
             return prefix;
         },
         "Lutris Flatpak（lol.yml）", {"", "", {}, {}, {}, kLutrisOwnDefault}},
        {"Bottles in $XDG_DATA_HOME with its runner",
         [](const fs::path&, const SessionFolders& s) {
             // The runners lie beside the inner bottles folder: the bottle is
             // data/bottles/bottles/LoL, its wine is below data/bottles/runners/caffe-7.20.
             const auto bottle = prefixAt(s.dataHome / "bottles/bottles/LoL");
             writeYaml(bottle / "bottle.yml", "{\"Name\": \"LoL\", \"Path\": \"LoL\", \"Runner\": \"caffe-7.20\"}");
             return bottle;
         },
         "Bottles（LoL）", {"Bottles", "caffe-7.20", "data/bottles/runners/caffe-7.20/bin/wine", {}, {}}},
        {"a bottle kept elsewhere, named by its placeholder, with the system's wine",
         [](const fs::path& home, const SessionFolders& s) {
             const auto bottle = prefixAt(home / "Elsewhere/英雄联盟");
             // The folder in the usual place holds just a pointer: placeholder.yml's Path leads to
             // the bottle, whose own bottle.yml gives the runner. The runner sys-wine-9.0 must
             // yield an empty WineRunner, which means the system's wine.
             writeYaml(s.dataHome / "bottles/bottles/英雄联盟/placeholder.yml", "{\"Path\": " + quoted(bottle) + "}");
             writeYaml(bottle / "bottle.yml", "{\"Name\": \"英雄联盟\", \"Custom_Path\": true, \"Runner\": \"sys-wine-9.0\"}");
             return bottle;
         },
         "Bottles（英雄联盟）", {}},
        {"a bottle in the custom bottles folder of data.yml",
         [](const fs::path& home, const SessionFolders& s) {
             // custom_bottles_path moves the bottles but not the runners: the expected wine stays
             // below data/bottles/runners.
             writeYaml(s.dataHome / "bottles/data.yml", "{\"custom_bottles_path\": " + quoted(home / "MyBottles") + "}");
             const auto bottle = prefixAt(home / "MyBottles/Games");
             writeYaml(bottle / "bottle.yml", "{\"Name\": \"Games\", \"Runner\": \"soda-7.0-9\"}");
             return bottle;
         },
         "Bottles（Games）", {"Bottles", "soda-7.0-9", "data/bottles/runners/soda-7.0-9/bin/wine", {}, {}}},
        {"Bottles Flatpak: bottles-cli runs the bottle",
         [](const fs::path& home, const SessionFolders&) {
             const auto bottle = prefixAt(home / ".var/app/com.usebottles.bottles/data/bottles/bottles/lol");
             // The name comes from bottle.yml and not from the folder, which is called lol. It
             // serves in the source and as flatpakBottle, and wine stays empty because the bottle
             // is started by name through bottles-cli.
             writeYaml(bottle / "bottle.yml", "{\"Name\": \"英雄联盟\", \"Runner\": \"caffe-7.20\"}");
             return bottle;
         },
         "Bottles Flatpak（英雄联盟）", {"", "", {}, {}, "英雄联盟"}},
        {"Steam Proton named by config_info",
         [](const fs::path& home, const SessionFolders&) {
             const auto steam = home / ".local/share/Steam/steamapps";
             writeBytes(steam / "common/Proton 8.0/files/bin/wine", "");
             // The newer Proton is there to be passed over: falling back to the newest version
             // would give 9.0, while config_info points into Proton 8.0. Empty files will do, as
             // the wine isn't run here.
             writeBytes(steam / "common/Proton 9.0/files/bin/wine", "");
             const auto compat = steam / "compatdata/2345678901";
             writeBytes(compat / "config_info", "8.0-105\n" + (steam / "common/Proton 8.0/files/share/fonts/").string() + "\n");
             return prefixAt(compat / "pfx");
         },
         "Steam Proton（2345678901）",
         {"Steam Proton", "Proton 8.0", ".local/share/Steam/steamapps/common/Proton 8.0/files/bin/wine", {}, {}}},
        {"a Steam library of libraryfolders.vdf, the newest Proton of any library",
         [](const fs::path& home, const SessionFolders&) {
             const auto library = home / "disk/SteamLibrary";
             // The list nests further blocks: library 0 has an empty label and an apps block that
             // must be passed over, library 1 has its path alone and holds the prefix.
             writeBytes(home / ".steam/steam/steamapps/libraryfolders.vdf",
                        "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + (home / ".steam/steam").string() +
                            "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"123\"\n\t\t}\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
                            library.string() + "\"\n\t}\n}\n");
             writeBytes(home / ".steam/steam/steamapps/common/Proton 7.0/dist/bin/wine", "");
             // The prefix lies beside Experimental, yet the numbered Proton 7.0 of the other
             // library wins. That one keeps its wine in dist, where the others here use files.
             writeBytes(library / "steamapps/common/Proton - Experimental/files/bin/wine", "");
             return prefixAt(library / "steamapps/compatdata/3000/pfx");
         },
         "Steam Proton（3000）",
         {"Steam Proton", "Proton 7.0", ".steam/steam/steamapps/common/Proton 7.0/dist/bin/wine", {}, {}}},
        {"Steam Flatpak",
         [](const fs::path& home, const SessionFolders&) {
             // The source and launcher read the same as for a native Steam; the paths alone show
             // the Flatpak.
             const auto steam = home / ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps";
             writeBytes(steam / "common/Proton 8.0/files/bin/wine", "");
             return prefixAt(steam / "compatdata/17/pfx");
         },
         "Steam Proton（17）",
         {"Steam Proton", "Proton 8.0", ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/Proton 8.0/files/bin/wine", {}, {}}},
        {"Lutris without a version takes the one of runners/wine.yml",
         [](const fs::path& home, const SessionFolders& s) {
             const auto prefix = prefixAt(home / "Games/lol");
             writeYaml(s.configHome / "lutris/runners/wine.yml", "{\"wine\": {\"version\": \"lutris-GE-Proton8-26-x86_64\"}}");
             // An empty wine map counts as no version, so the search falls through to the runner
             // settings written above.
             writeYaml(s.configHome / "lutris/games/lol.yml", "{\"game\": {\"prefix\": " + quoted(prefix) + "}, \"wine\": {}}");
             return prefix;
         },
         "Lutris（lol.yml）",
         {"Lutris", "lutris-GE-Proton8-26-x86_64", "data/lutris/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine", {}, {}}},
        {"Lutris with no version anywhere: the system's wine, and a word that Lutris would choose its own",
         [](const fs::path& home, const SessionFolders& s) {
             const auto prefix = prefixAt(home / "Games/lol");
             // wine.yml is present but sets no version: that must end as if it were absent, with
             // the system's wine and the notice.
             writeYaml(s.configHome / "lutris/runners/wine.yml", "{\"wine\": {\"dxvk\": true}}");
             writeYaml(s.configHome / "lutris/games/lol.yml", "{\"game\": {\"prefix\": " + quoted(prefix) + "}}");
             return prefix;
         },
         "Lutris（lol.yml）",
         {"", "", {}, {}, {}, kLutrisOwnDefault}},
        {"Lutris Flatpak's runners/wine.yml",
         [](const fs::path& home, const SessionFolders&) {
             const auto prefix = prefixAt(home / "Games/lol");
             const auto flatpak = home / ".var/app/net.lutris.Lutris";
             writeYaml(flatpak / "config/lutris/runners/wine.yml", "{\"wine\": {\"version\": \"wine-ge-8-26-x86_64\"}}");
             // The two files lie apart, the game in the Flatpak's data folder and the runner
             // settings in its config folder; the lookup has to cross between them.
             writeYaml(flatpak / "data/lutris/games/lol.yml", "{\"game\": {\"prefix\": " + quoted(prefix) + "}}");
             return prefix;
         },
         "Lutris Flatpak（lol.yml）",
         {"Lutris", "wine-ge-8-26-x86_64", ".var/app/net.lutris.Lutris/data/lutris/runners/wine/wine-ge-8-26-x86_64/bin/wine", {}, {}}},
        {"Steam: without a choice of the game's, the newest Proton by version",
         [](const fs::path& home, const SessionFolders&) {
             const auto steam = home / ".local/share/Steam/steamapps";
             // Versions must be compared as numbers: as text, Proton 9.0 would sort after Proton
             // 10.0. Experimental has no number and must not win over those that do.
             for (const char* proton : {"Proton 7.0", "Proton 9.0", "Proton 10.0", "Proton - Experimental"})
                 writeBytes(steam / "common" / proton / "files/bin/wine", "");
             return prefixAt(steam / "compatdata/4/pfx");
         },
         "Steam Proton（4）",
         {"Steam Proton", "Proton 10.0", ".local/share/Steam/steamapps/common/Proton 10.0/files/bin/wine", {}, {}}},
        {"Steam: Proton Experimental when no numbered Proton is there",
         [](const fs::path& home, const SessionFolders&) {
             const auto steam = home / ".local/share/Steam/steamapps";
             writeBytes(steam / "common/Proton - Experimental/files/bin/wine", "");
             return prefixAt(steam / "compatdata/5/pfx");
         },
         "Steam Proton（5）",
         {"Steam Proton", "Proton - Experimental", ".local/share/Steam/steamapps/common/Proton - Experimental/files/bin/wine", {}, {}}},
        {"Steam: GE-Proton of compatibilitytools.d named by config_info",
         [](const fs::path& home, const SessionFolders&) {
             const auto steam = home / ".steam/steam";
             // Without config_info this 10.0 would be chosen; the named tool wins even though it
             // lies in compatibilitytools.d and not in steamapps/common.
             writeBytes(steam / "steamapps/common/Proton 10.0/files/bin/wine", "");
             const auto ge = steam / "compatibilitytools.d/GE-Proton9-20";
             writeBytes(ge / "files/bin/wine", "");
             const auto compat = steam / "steamapps/compatdata/6";
             writeBytes(compat / "config_info", "GE-Proton9-20\n" + (ge / "files/share/fonts/").string() + "\n");
             return prefixAt(compat / "pfx");
         },
         "Steam Proton（6）",
         {"Steam Proton", "GE-Proton9-20", ".steam/steam/compatibilitytools.d/GE-Proton9-20/files/bin/wine", {}, {}}},
        {"Heroic: GamesConfig's winePrefix and wineVersion.bin",
         [](const fs::path& home, const SessionFolders& s) {
             const auto prefix = prefixAt(home / "Games/Heroic/Prefixes/default/英雄联盟");
             writeHeroicGame(s.configHome / "heroic", "Ab3xYz", prefix, s.configHome / "heroic/tools/wine/Wine-GE-Proton8-26/bin/wine",
                             "Wine - Wine-GE-Proton8-26", "wine");
             return prefix;
         },
         "Heroic（Ab3xYz.json）",
         {"Heroic", "Wine - Wine-GE-Proton8-26", "config/heroic/tools/wine/Wine-GE-Proton8-26/bin/wine", {}, {}}},
        {"Heroic Flatpak with a Proton: its pfx folder and the wine beside its proton script",
         [](const fs::path& home, const SessionFolders&) {
             const auto heroic = home / ".var/app/com.heroicgameslauncher.hgl/config/heroic";
             const auto prefix = prefixAt(home / "Games/Heroic/Prefixes/default/lol/pfx");
             // For a Proton, winePrefix is the folder above the real prefix, so pfx has to be
             // added to it. Its bin is the proton script: the expected wine is files/bin/wine in
             // the same folder, composed although nothing is created there.
             writeHeroicGame(heroic, "lol", prefix.parent_path(), heroic / "tools/proton/GE-Proton9-20/proton",
                             "Proton - GE-Proton9-20", "proton");
             return prefix;
         },
         "Heroic Flatpak（lol.json）",
         {"Heroic", "Proton - GE-Proton9-20", ".var/app/com.heroicgameslauncher.hgl/config/heroic/tools/proton/GE-Proton9-20/files/bin/wine",
          {}, {}}},
        {"Heroic with ~ in the prefix",
         [](const fs::path& home, const SessionFolders& s) {
             const auto prefix = prefixAt(home / "Games/Heroic/Prefixes/lol");
             // The ~ goes into the JSON as it stands and is expanded by the search. /usr/bin/wine
             // is absolute, so the loop below compares it without putting home in front.
             writeHeroicGame(s.configHome / "heroic", "lol", "~/Games/Heroic/Prefixes/lol", "/usr/bin/wine", "Wine Default - wine-8.0", "wine");
             return prefix;
         },
         "Heroic（lol.json）", {"Heroic", "Wine Default - wine-8.0", "/usr/bin/wine", {}, {}}},
        {"Heroic: what the game leaves out, config.json's defaultSettings give",
         [](const fs::path& home, const SessionFolders& s) {
             const auto prefix = prefixAt(home / "Games/Heroic/Prefixes/default");
             const auto wine = s.configHome / "heroic/tools/wine/Wine-GE-Proton8-26/bin/wine";
             writeJson(s.configHome / "heroic/config.json",
                       "{\"defaultSettings\": {\"checkForUpdatesOnStartup\": true, \"winePrefix\": " + quoted(prefix) +
                           ", \"wineVersion\": {\"bin\": " + quoted(wine) +
                           ", \"name\": \"Wine - Wine-GE-Proton8-26\", \"type\": \"wine\"}}, \"version\": \"v0\"}");
             // This file has neither winePrefix nor wineVersion, so both come from config.json's
             // defaultSettings, while the source still names lol.json, the file of the game.
             writeJson(s.configHome / "heroic/GamesConfig/lol.json", "{\"lol\": {\"showFps\": false}, \"version\": \"v0.1\", \"explicit\": false}");
             return prefix;
         },
         "Heroic（lol.json）",
         {"Heroic", "Wine - Wine-GE-Proton8-26", "config/heroic/tools/wine/Wine-GE-Proton8-26/bin/wine", {}, {}}},
        {"winetricks in $XDG_DATA_HOME",
         [](const fs::path&, const SessionFolders& s) { return prefixAt(s.dataHome / "wineprefixes/lol"); }, "winetricks（lol）", {}},
        {"PlayOnLinux without a version: the system's wine",
         [](const fs::path& home, const SessionFolders&) { return prefixAt(home / ".PlayOnLinux/wineprefix/LoL"); },
         "PlayOnLinux（LoL）", {}},
        {"PlayOnLinux: the wine of playonlinux.cfg's VERSION and ARCH",
         [](const fs::path& home, const SessionFolders&) {
             const auto prefix = prefixAt(home / ".PlayOnLinux/wineprefix/LoL");
             // ARCH picks the folder linux-amd64 and VERSION the one below it; the two together
             // make the shown name, 8.2（amd64）.
             writeBytes(prefix / "playonlinux.cfg", "ARCH=amd64\nVERSION=8.2\n");
             return prefix;
         },
         "PlayOnLinux（LoL）", {"PlayOnLinux", "8.2（amd64）", ".PlayOnLinux/wine/linux-amd64/8.2/bin/wine", {}, {}}},
        {"PlayOnLinux: a 32-bit prefix without ARCH is x86",
         [](const fs::path& home, const SessionFolders&) {
             const auto prefix = prefixAt(home / ".PlayOnLinux/wineprefix/LoL");
             writeBytes(prefix / "playonlinux.cfg", "VERSION=4.0.1\n");
             return prefix;
         },
         "PlayOnLinux（LoL）", {"PlayOnLinux", "4.0.1（x86）", ".PlayOnLinux/wine/linux-x86/4.0.1/bin/wine", {}, {}}},
        {"PlayOnLinux: a VERSION that leaves its folder names no wine",
         [](const fs::path& home, const SessionFolders&) {
             const auto prefix = prefixAt(home / ".PlayOnLinux/wineprefix/LoL");
             // Joined to .PlayOnLinux/wine/linux-x86, the four steps up would end above home. The
             // wine is therefore expected empty, but launcher and name stay, so that the choice
             // can still be shown.
             writeBytes(prefix / "playonlinux.cfg", "ARCH=x86\nVERSION=../../../../usr\n");
             return prefix;
         },
         "PlayOnLinux（LoL）", {"PlayOnLinux", "../../../../usr（x86）", {}, {}, {}}},
    };
    for (const Layout& layout : layouts) {
        // A fresh home for each row; files left by an earlier one would add prefixes and break the
        // count of one.
        TempDir home;
        // Not the defaults: the launchers follow $XDG_CONFIG_HOME and $XDG_DATA_HOME.
        const SessionFolders session{home.path(), home / "config", home / "data", ""};
        const fs::path prefix = layout.make(home.path(), session);
        const auto found = knownWinePrefixes(session);
        // ASSERT and not EXPECT, because found[0] is read next and would be out of range in an
        // empty list. It ends the whole test, so later rows aren't tried.
        ASSERT_EQ(found.size(), 1u) << layout.name << "\n" << ::testing::PrintToString(described(found, home.path()));
        EXPECT_EQ(found[0].path, prefix) << layout.name;
        EXPECT_EQ(found[0].source, layout.source) << layout.name;
        const WineRunner& runner = found[0].runner;
        EXPECT_EQ(runner.launcher, layout.runner.launcher) << layout.name;
        EXPECT_EQ(runner.name, layout.runner.name) << layout.name;
        // Joining an empty path to home would give home with a slash at its end, not an empty
        // path, so empty is kept apart; absolute ones such as /usr/bin/wine pass as they are.
        EXPECT_EQ(runner.wine, layout.runner.wine.empty() || layout.runner.wine.is_absolute() ? layout.runner.wine
                                                                                              : home.path() / layout.runner.wine)
            << layout.name;
        EXPECT_EQ(runner.notice, layout.runner.notice) << layout.name;
        EXPECT_EQ(runner.flatpakBottle, layout.runner.flatpakBottle) << layout.name;
        // A copy, since the rows are const: WINEPREFIX=~ is filled in with the path that make
        // returned, known only now.
        std::vector<std::string> environment = layout.runner.environment;
        for (std::string& variable : environment)
            if (variable == "WINEPREFIX=~") variable = "WINEPREFIX=" + prefix.string();
        EXPECT_EQ(runner.environment, environment) << layout.name;
    }
}

TEST(WinePrefixes, EveryKindInSearchOrder) {
    TempDir home;
    // The folders are made bare and out of order, b2 before b1, so that the sorted result can't
    // come from the order of creation.
    for (const char* folder :
         {"custom", ".wine", "Games/lol", "Games/other", "Games/third", ".local/share/bottles/bottles/b2",
          ".local/share/bottles/bottles/b1", ".var/app/com.usebottles.bottles/data/bottles/bottles/f1",
          ".local/share/Steam/steamapps/compatdata/10/pfx", ".local/share/wineprefixes/tricks",
          ".PlayOnLinux/wineprefix/LeagueOfLegends", "Games/flat", "Games/heroic", "Games/heroic-flatpak"})
        fs::create_directories(home / folder);
    writeBytes(home / ".config/heroic/GamesConfig/h1.json", "{\n  \"h1\": {\n    \"winePrefix\": \"~/Games/heroic\"\n  },\n  \"version\": \"v0\"\n}");
    writeBytes(home / ".var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/h2.json",
               "{\"h2\": {\"winePrefix\": \"" + (home / "Games/heroic-flatpak").string() + "\"}}");
    // Skipped: not JSON, settings of another app than the file's name, no prefix.
    writeBytes(home / ".config/heroic/GamesConfig/broken.json", "{\"broken\": [");
    writeBytes(home / ".config/heroic/GamesConfig/other.json", "{\"h1\": {\"winePrefix\": \"~/custom\"}}");
    writeBytes(home / ".config/heroic/GamesConfig/none.json", "{\"none\": {\"wineVersion\": {}}}");
    const auto lutris = home / ".config/lutris/games";
    writeBytes(lutris / "b-lol.yml", "game:\n  exe: x.exe\n  prefix: " + (home / "Games/lol").string() + "\nrunner: wine\n");
    // The ending .yaml counts too, and a-other comes before b-lol in the result although it is
    // written second: the files are taken by name.
    writeBytes(lutris / "a-other.yaml", "game:\n  prefix: ~/Games/other\n");
    writeBytes(home / ".local/share/lutris/games/c.yml", "game:\n  prefix: '" + (home / "Games/third").string() + "'\n");
    writeBytes(home / ".var/app/net.lutris.Lutris/config/lutris/games/d.yml", "game:\n  prefix: ~/Games/flat\n");
    // Skipped: malformed, a prefix that is not there, no prefix, a relative prefix, not a map,
    // not YAML by name, a prefix already listed (also through a link to it).
    writeBytes(lutris / "broken.yml", "game: [prefix: \n  : :\n");
    writeBytes(lutris / "gone.yml", "game:\n  prefix: " + (home / "Games/gone").string() + "\n");
    writeBytes(lutris / "no-prefix.yml", "game:\n  exe: x.exe\nwine: {}\n");
    writeBytes(lutris / "relative.yml", "game:\n  prefix: Games/lol\n");
    writeBytes(lutris / "scalar.yml", "just text");
    writeBytes(lutris / "list.yml", "game: [1, 2]\nsystem: [3]\n");
    writeBytes(lutris / "notes.txt", "game:\n  prefix: " + (home / "custom").string() + "\n");
    // The slash at the end must not make ~/.wine a second prefix; the entry found first keeps its
    // source.
    writeBytes(lutris / "twice.yml", "game:\n  prefix: " + (home / ".wine/").string() + "\n");
    fs::create_directory_symlink(home / "Games/lol", home / "Games/link");
    // By name via-link.yml comes after b-lol.yml, so Games/lol is listed under b-lol.yml and the
    // link to the same folder is dropped.
    writeBytes(lutris / "via-link.yml", "game:\n  prefix: ~/Games/link\n");

    // The order is part of what is checked: $WINEPREFIX, ~/.wine, then launcher by launcher with
    // the native folders before the Flatpak's, and Steam last. Within one launcher folder the
    // entries are sorted.
    EXPECT_EQ(described(knownWinePrefixes(sessionOf(home, (home / "custom").string())), home.path()),
              (std::vector<std::string>{
                  "~/custom (WINEPREFIX)",
                  "~/.wine (~/.wine)",
                  "~/Games/other (Lutris（a-other.yaml）)",
                  "~/Games/lol (Lutris（b-lol.yml）)",
                  "~/Games/third (Lutris（c.yml）)",
                  "~/Games/flat (Lutris Flatpak（d.yml）)",
                  "~/.local/share/bottles/bottles/b1 (Bottles（b1）)",
                  "~/.local/share/bottles/bottles/b2 (Bottles（b2）)",
                  "~/.var/app/com.usebottles.bottles/data/bottles/bottles/f1 (Bottles Flatpak（f1）)",
                  "~/Games/heroic (Heroic（h1.json）)",
                  "~/Games/heroic-flatpak (Heroic Flatpak（h2.json）)",
                  "~/.local/share/wineprefixes/tricks (winetricks（tricks）)",
                  "~/.PlayOnLinux/wineprefix/LeagueOfLegends (PlayOnLinux（LeagueOfLegends）)",
                  "~/.local/share/Steam/steamapps/compatdata/10/pfx (Steam Proton（10）)",
              }));
}

TEST(WinePrefixes, OnlyThoseThatExist) {
    TempDir home;
    EXPECT_TRUE(knownWinePrefixes(sessionOf(home, (home / "missing").string())).empty());
    // With every folder empty the search must find nothing, and not take .wine or .config as paths
    // relative to the working directory.
    EXPECT_TRUE(knownWinePrefixes(SessionFolders{}).empty());
    fs::create_directories(home / ".wine");
    // The same home now gives a result, so the folders have to be looked at anew in each call.
    EXPECT_EQ(described(knownWinePrefixes(sessionOf(home)), home.path()), (std::vector<std::string>{"~/.wine (~/.wine)"}));
}

TEST(WinePrefixes, TheGameBelongsToThePrefixHoldingItElseToTheOneNamingIt) {
    TempDir dir;
    const auto game = test::writeWinePrefixNamingGame(dir / "lutris");
    const auto other = prefixAt(dir / "other");
    fs::create_directories(dir / "outside/LOL");
    const WineRunner lutris{"Lutris", "lutris-7.2", dir / "runner/bin/wine", {}, {}};
    // other comes first in the list although the game lies in the second prefix: holding the game
    // has to outweigh the order.
    const std::vector<WinePrefix> known{{other, "a", {}}, {dir / "lutris", "Lutris（lol.yml）", lutris}};
    auto found = winePrefixOfGame(game, known);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source, "Lutris（lol.yml）");
    EXPECT_EQ(found->runner.wine, lutris.wine);
    // Not a known prefix: the one holding it, with the system's wine.
    found = winePrefixOfGame(game, {known[0]});
    ASSERT_TRUE(found);
    // The list passed in doesn't hold this prefix, so its path must come from the game folder
    // itself, and the runner has no launcher to name.
    EXPECT_EQ(found->path, dir / "lutris");
    EXPECT_EQ(found->source, "包含游戏目录");
    EXPECT_TRUE(found->runner.launcher.empty());
    // Outside every prefix: the one whose registry names it (D: of the other prefix).
    fs::create_directories(other / "dosdevices");
    // D:\LOL is resolved through this link: dosdevices/d: leads to outside, so the registry value
    // below means outside/LOL. Without the link the drive would be unknown and the value would
    // lead nowhere.
    fs::create_directory_symlink(dir / "outside", other / "dosdevices/d:");
    writeBytes(other / "system.reg", "[Software\\\\Tencent\\\\LOL] 1\n\"InstallPath\"=\"D:\\\\LOL\"\n");
    found = winePrefixOfGame(dir / "outside/LOL", known);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source, "a");
    // The registry names outside/LOL, and the folder above it doesn't count as the game.
    EXPECT_FALSE(winePrefixOfGame(dir / "outside", known));
}

// Heroic keeps a sideloaded game where the user chose, outside its prefix: library.json names it.
TEST(WinePrefixes, AGameHeroicSideloadedBelongsToItsPrefix) {
    TempDir home;
    const SessionFolders session = sessionOf(home);
    const auto heroic = session.configHome / "heroic";
    const auto prefix = prefixAt(home / "Games/Heroic/Prefixes/default/lol");
    // A second prefix of the same launcher has to be there: with one alone, a guess would pass as
    // well as a lookup.
    prefixAt(home / "Games/Heroic/Prefixes/default/other");
    writeHeroicGame(heroic, "aB3", prefix, "/opt/wine/bin/wine", "Wine - custom", "wine");
    writeHeroicGame(heroic, "zZ9", home / "Games/Heroic/Prefixes/default/other", "/usr/bin/wine", "Wine Default", "wine");
    const auto game = home / "Games/英雄联盟";
    fs::create_directories(game / "TCLS");
    // app_name is the link: aB3 leads to GamesConfig/aB3.json and so to its prefix and wine. The
    // game folder stands in folder_name, and its TCLS folder in the path of executable.
    writeJson(heroic / "sideload_apps/library.json",
              "{\"games\": [{\"runner\": \"sideload\", \"app_name\": \"aB3\", \"title\": \"英雄联盟\", \"install\": "
              "{\"executable\": \"" + (game / "TCLS/Client.exe").string() + "\", \"platform\": \"Windows\", \"is_dlc\": false}, "
              "\"folder_name\": \"" + game.string() + "\", \"canRunOffline\": true, \"is_installed\": true}]}");
    const auto known = knownWinePrefixes(session);
    // Both the game's folder and the one with its executable must lead to the prefix.
    for (const fs::path& folder : {game, game / "TCLS"}) {
        const auto found = winePrefixOfGame(folder, known);
        ASSERT_TRUE(found) << folder;
        EXPECT_EQ(found->path, prefix);
        EXPECT_EQ(found->runner.wine, "/opt/wine/bin/wine");
    }
    fs::create_directories(home / "Elsewhere/LOL");
    // A folder that no entry names belongs to no prefix, even with known ones to choose from.
    EXPECT_FALSE(winePrefixOfGame(home / "Elsewhere/LOL", known));
}

}  // namespace
}  // namespace korvana
