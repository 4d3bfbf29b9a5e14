#pragma once
// The Wine prefixes where players keep the game, with the wine each one's launcher runs it with:
// plain wine, Lutris, Bottles, Heroic, Steam Proton, winetricks and PlayOnLinux, native and Flatpak.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/wine/launch.h"

namespace korvana {

struct WinePrefix {
    std::filesystem::path path;
    std::string source;  // where it was named, for the user: "WINEPREFIX", "Lutris（lol.yml）", ...
    WineRunner runner;   // the wine its launcher runs it with
    std::vector<std::filesystem::path> gameFolders{};  // the game folders its launcher names (Heroic's sideloaded apps)
};

// The session's folders the search starts from.
struct SessionFolders {
    std::filesystem::path home;
    std::filesystem::path configHome;  // $XDG_CONFIG_HOME, else ~/.config
    std::filesystem::path dataHome;    // $XDG_DATA_HOME, else ~/.local/share
    std::string winePrefix;            // $WINEPREFIX
};
SessionFolders currentSessionFolders();

// The existing prefixes in the order they are searched:
// - $WINEPREFIX, ~/.wine;
// - Lutris: the prefix of each game configuration in <config>/lutris/games, <data>/lutris/games,
//   then the Flatpak's ~/.var/app/net.lutris.Lutris/{config,data}/lutris/games: its
//   `game: prefix:`, else WINEPREFIX of its `system: env:`, else the prefix holding `game: exe:`;
// - Bottles: each bottle of <data>/bottles/bottles and of the custom bottles folder that
//   <data>/bottles/data.yml names, then the same for the Flatpak's data folder; a bottle kept
//   elsewhere is the `Path:` of the placeholder.yml in its folder;
// - Heroic: the winePrefix of each <config>/heroic/GamesConfig/<app>.json with its wineVersion's
//   bin (a Proton's pfx folder and the wine beside its proton script), then the same for the
//   Flatpak's ~/.var/app/com.heroicgameslauncher.hgl/config/heroic;
// - winetricks: each folder of <data>/wineprefixes; PlayOnLinux: each of ~/.PlayOnLinux/wineprefix,
//   with the wine its playonlinux.cfg names (~/.PlayOnLinux/wine/linux-<ARCH>/<VERSION>/bin/wine);
// - Steam Proton: steamapps/compatdata/<id>/pfx of each Steam library (~/.steam/steam,
//   ~/.local/share/Steam, the Flatpak's, and every path of their libraryfolders.vdf).
// Within a folder by name. A configuration that cannot be read or names no existing folder is
// skipped; a prefix named twice is listed once, as first named.
std::vector<WinePrefix> knownWinePrefixes(const SessionFolders& session);
std::vector<WinePrefix> knownWinePrefixes();

// The prefix whose programs the game folder belongs to: the known prefix that holds the folder,
// else the first known prefix whose launcher or registry names it, else the prefix that holds it (with the
// system's wine). nullopt when none is found.
std::optional<WinePrefix> winePrefixOfGame(const std::filesystem::path& gameFolder, const std::vector<WinePrefix>& known);
// The prefix the game's programs are started in: winePrefixOfGame for this session, else wine's
// default prefix ($WINEPREFIX, else ~/.wine) with the system's wine.
WinePrefix launchPrefixOfGame(const std::filesystem::path& gameFolder);

// Starts the game's launcher through its prefix's wine, in the launcher's own folder ("TCLS").
StartOutcome startGameLauncher(const std::filesystem::path& launcher, const std::filesystem::path& gameFolder);
// Starts a downloaded installer through the game prefix's wine, in the game folder. whenEnded
// runs once it has ended.
StartOutcome startInstallerInGamePrefix(const std::filesystem::path& installer, const std::filesystem::path& gameFolder,
                                        std::function<void()> whenEnded = {});

}  // namespace korvana
