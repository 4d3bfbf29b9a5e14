#include "platform/wine_prefixes.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::TempDir;
using test::writeBytes;

// "path (source)" of each prefix, with the home's path cut to "~".
std::vector<std::string> described(const std::vector<WinePrefix>& prefixes, const std::filesystem::path& home) {
    std::vector<std::string> out;
    for (const WinePrefix& prefix : prefixes) {
        std::string path = prefix.path.string();
        if (path.starts_with(home.string())) path = "~" + path.substr(home.string().size());
        out.push_back(path + " (" + prefix.source + ")");
    }
    return out;
}

void lutrisGame(const std::filesystem::path& file, const std::string& yaml) { writeBytes(file, yaml); }

TEST(WinePrefixes, EveryKindInSearchOrder) {
    TempDir home;
    for (const char* folder :
         {"custom", ".wine", "Games/lol", "Games/other", "Games/third", ".local/share/bottles/bottles/b2",
          ".local/share/bottles/bottles/b1", ".var/app/com.usebottles.bottles/data/bottles/bottles/f1",
          ".PlayOnLinux/wineprefix/LeagueOfLegends"})
        std::filesystem::create_directories(home / folder);
    const auto lutris = home / ".config/lutris/games";
    lutrisGame(lutris / "b-lol.yml", "game:\n  exe: x.exe\n  prefix: " + (home / "Games/lol").string() + "\nrunner: wine\n");
    lutrisGame(lutris / "a-other.yaml", "game:\n  prefix: ~/Games/other\n");
    lutrisGame(home / ".local/share/lutris/games/c.yml", "game:\n  prefix: '" + (home / "Games/third").string() + "'\n");
    // Skipped: malformed, a prefix that is not there, no prefix, a relative prefix, not YAML by
    // name, and a prefix already listed.
    lutrisGame(lutris / "broken.yml", "game: [prefix: \n  : :\n");
    lutrisGame(lutris / "gone.yml", "game:\n  prefix: " + (home / "Games/gone").string() + "\n");
    lutrisGame(lutris / "no-prefix.yml", "game:\n  exe: x.exe\nwine: {}\n");
    lutrisGame(lutris / "relative.yml", "game:\n  prefix: Games/lol\n");
    lutrisGame(lutris / "scalar.yml", "just text");
    lutrisGame(lutris / "notes.txt", "game:\n  prefix: " + (home / "custom").string() + "\n");
    lutrisGame(lutris / "twice.yml", "game:\n  prefix: " + (home / ".wine/").string() + "\n");

    EXPECT_EQ(described(knownWinePrefixes(home.path(), (home / "custom").string()), home.path()),
              (std::vector<std::string>{
                  "~/custom (WINEPREFIX)",
                  "~/.wine (~/.wine)",
                  "~/Games/other (Lutris（a-other.yaml）)",
                  "~/Games/lol (Lutris（b-lol.yml）)",
                  "~/Games/third (Lutris（c.yml）)",
                  "~/.local/share/bottles/bottles/b1 (Bottles（b1）)",
                  "~/.local/share/bottles/bottles/b2 (Bottles（b2）)",
                  "~/.var/app/com.usebottles.bottles/data/bottles/bottles/f1 (Bottles Flatpak（f1）)",
                  "~/.PlayOnLinux/wineprefix/LeagueOfLegends (PlayOnLinux（LeagueOfLegends）)",
              }));
}

TEST(WinePrefixes, OnlyThoseThatExist) {
    TempDir home;
    EXPECT_TRUE(knownWinePrefixes(home.path(), (home / "missing").string()).empty());
    EXPECT_TRUE(knownWinePrefixes({}, "").empty());
    std::filesystem::create_directories(home / ".wine");
    EXPECT_EQ(described(knownWinePrefixes(home.path(), ""), home.path()),
              (std::vector<std::string>{"~/.wine (~/.wine)"}));
}

}  // namespace
}  // namespace korvana
