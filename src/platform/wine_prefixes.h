#pragma once
// The Wine prefixes where players keep the game: plain wine, Lutris, Bottles and PlayOnLinux.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/launch.h"

namespace korvana {

struct WinePrefix {
    std::filesystem::path path;
    std::string source;  // where it was named, for the user: "WINEPREFIX", "Lutris（lol.yml）", ...
};

// The existing prefixes in the order they are searched: $WINEPREFIX, ~/.wine, the prefix of each
// Lutris game configuration (~/.config/lutris/games, then ~/.local/share/lutris/games), each
// Bottles bottle (the native install's, then the Flatpak's), each PlayOnLinux prefix. Within a
// folder by name. A configuration that cannot be read or names no existing folder is skipped;
// a prefix named twice is listed once.
std::vector<WinePrefix> knownWinePrefixes(const std::filesystem::path& home, const std::string& winePrefixVariable);
// The same for this session: $HOME and $WINEPREFIX.
std::vector<WinePrefix> knownWinePrefixes();

// The prefix whose programs the game folder belongs to: the first known prefix whose registry
// names that folder, else the nearest ancestor of the folder that holds a drive_c. nullopt when
// neither is found (wine then uses its own default).
std::optional<WinePrefix> winePrefixOfGame(const std::filesystem::path& gameFolder);

// Starts a program of the game (its launcher, a downloaded installer) through wine in the prefix
// of the game folder, without waiting. whenEnded runs once wine has ended.
ProgramStart startInGamePrefix(const std::filesystem::path& exe, const std::filesystem::path& gameFolder,
                               std::function<void()> whenEnded = {});

}  // namespace korvana
