/*
 * Builds small Wine prefixes on disk and checks how install paths are read from their system.reg.
 * The tests write a registry body, then ask gameInstallPaths for host paths, or readRegistryValues
 * and findRegistryValue for the raw text. Between the two lies the mapping of a Windows path to
 * the host: the drive through dosdevices, the folders below it without regard to case. Backslashes
 * are doubled once for the registry format and again for C++.
 */
#include "platform/wine/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::TempDir;
using test::writeBytes;

// A prefix with drive_c, its dosdevices link and the game folder spelled in another case.
struct FixturePrefix {
    TempDir dir;
    FixturePrefix() {
        std::filesystem::create_directories(dir / "prefix/dosdevices");
        std::filesystem::create_directories(dir / "prefix/drive_c/Program Files/腾讯游戏/英雄联盟");
        // The target is relative to dosdevices itself, so it leads to prefix/drive_c wherever the
        // temporary folder lies.
        std::filesystem::create_symlink("../drive_c", dir / "prefix/dosdevices/c:");
    }
    std::filesystem::path prefix() const { return dir / "prefix"; }
    std::filesystem::path game() const { return dir / "prefix/drive_c/Program Files/腾讯游戏/英雄联盟"; }
    void registry(const std::string& body) { writeBytes(prefix() / "system.reg", body); }
};

// "C:\program files\腾讯游戏\英雄联盟" with the Chinese in Wine's \x escapes.
const char* kEscapedPath = "\"C:\\\\program files\\\\\\x817e\\x8baf\\x6e38\\x620f\\\\\\x82f1\\x96c4\\x8054\\x76df\"";

TEST(Registry, ReadsTheInstallPathInBothPlaces) {
    for (const char* key : {"[Software\\\\Tencent\\\\LOL] 1700000000", "[Software\\\\Wow6432Node\\\\Tencent\\\\LOL] 17"}) {
        FixturePrefix p;
        // The InstallPath under another key comes first, so a reader that ignores the key headings
        // would return C:\no.
        p.registry(std::string("WINE REGISTRY Version 2\n\n[Software\\\\Other] 1\n\"InstallPath\"=\"C:\\\\no\"\n\n") +
                   key + "\n#time=1d\n\"InstallPath\"=" + kEscapedPath + "\n");
        const auto paths = gameInstallPaths(p.prefix());
        ASSERT_EQ(paths.size(), 1u) << key;
        // equivalent compares the folders themselves, since the spelling may differ in case from
        // the one on disk.
        EXPECT_TRUE(std::filesystem::equivalent(paths[0], p.game())) << paths[0];
    }
}

// The 32-bit view comes first whichever order the file holds the two keys in.
TEST(Registry, TheThirtyTwoBitViewComesFirstInEitherOrder) {
    const std::string wow = "[Software\\\\Wow6432Node\\\\Tencent\\\\LOL] 17\n\"InstallPath\"=\"C:\\\\wow\"\n";
    const std::string native = "[Software\\\\Tencent\\\\LOL] 17\n\"InstallPath\"=\"C:\\\\native\"\n";
    for (const std::string& body : {native + "\n" + wow, wow + "\n" + native}) {
        FixturePrefix p;
        p.registry("WINE REGISTRY Version 2\n\n" + body);
        const auto paths = gameInstallPaths(p.prefix());
        ASSERT_EQ(paths.size(), 2u) << body;
        // Neither folder exists in the fixture: a path is returned once its drive resolves, so a
        // caller can't take it for an existing folder.
        EXPECT_EQ(paths[0].filename(), "wow");
        EXPECT_EQ(paths[1].filename(), "native");
    }
}

TEST(Registry, ReadsEachKeyOfAFileAndRefusesAFifo) {
    FixturePrefix p;
    p.registry("[Software\\\\Tencent\\\\LOL] 1\n\"InstallPath\"=\"C:\\\\a\"\n"
               "[Software\\\\Wow6432Node\\\\Tencent\\\\LOL] 1\n\"InstallPath\"=\"C:\\\\b\"\n[System] 1\n");
    // The answer has one slot for each key asked for, in the order asked; a file that can't be
    // read gives nullopt in the slot, as the FIFO shows.
    const auto values = readRegistryValues(p.prefix() / "system.reg", {"Software\\Tencent\\LOL", "Software\\Wow6432Node\\Tencent\\LOL"}, "InstallPath");
    EXPECT_EQ(values, (std::vector<std::optional<std::string>>{"C:\\a", "C:\\b"}));
    // A FIFO would hold the reader for ever.
    std::filesystem::remove(p.prefix() / "system.reg");
    ASSERT_EQ(::mkfifo((p.prefix() / "system.reg").c_str(), 0600), 0);
    EXPECT_EQ(readRegistryValues(p.prefix() / "system.reg", {"Software\\Tencent\\LOL"}, "InstallPath"),
              (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST(Registry, LowerCaseDriveAndExpandStringValue) {
    FixturePrefix p;
    // Three spellings at once: the value name in lower case, a str(2): mark before the string, and
    // a lower case drive letter.
    p.registry("[Software\\\\Tencent\\\\LOL] 1\n\"installpath\"=str(2):\"c:\\\\Program Files\\\\腾讯游戏\\\\英雄联盟\"\n");
    const auto paths = gameInstallPaths(p.prefix());
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(std::filesystem::equivalent(paths[0], p.game()));
}

TEST(Registry, NotFoundCases) {
    FixturePrefix p;
    EXPECT_TRUE(gameInstallPaths(p.prefix()).empty());  // no system.reg
    p.registry("[Software\\\\Tencent\\\\LOL] 1\n\"Other\"=\"C:\\\\x\"\n");
    EXPECT_TRUE(gameInstallPaths(p.prefix()).empty());  // no value
    p.registry("[Software\\\\Tencent\\\\LOL] 1\n\"InstallPath\"=\"Q:\\\\x\"\n");
    EXPECT_TRUE(gameInstallPaths(p.prefix()).empty());  // no such drive
    EXPECT_TRUE(gameInstallPaths(p.dir / "no-prefix").empty());
    EXPECT_TRUE(gameInstallPaths("").empty());
}

TEST(Registry, DecodesEscapes) {
    // The pair d83d de00 is one character in UTF-16: 0x10000 + (0x3d << 10) + 0x200 = 0x1f600,
    // four bytes in UTF-8. The key and value names are asked for in the other case.
    const std::string reg = "[A] 1\n\"v\"=\"a\\\\b\\\"c\\x4e2d\\xd83d\\xde00\"\n";
    EXPECT_EQ(findRegistryValue(reg, "a", "V"), "a\\b\"c中\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace korvana
