#include "platform/registry.h"

#include <gtest/gtest.h>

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
        p.registry(std::string("WINE REGISTRY Version 2\n\n[Software\\\\Other] 1\n\"InstallPath\"=\"C:\\\\no\"\n\n") +
                   key + "\n#time=1d\n\"InstallPath\"=" + kEscapedPath + "\n");
        const auto path = readGameInstallPath(p.prefix());
        ASSERT_TRUE(path) << key;
        EXPECT_TRUE(std::filesystem::equivalent(*path, p.game())) << *path;
    }
}

TEST(Registry, LowerCaseDriveAndExpandStringValue) {
    FixturePrefix p;
    p.registry("[Software\\\\Tencent\\\\LOL] 1\n\"installpath\"=str(2):\"c:\\\\Program Files\\\\腾讯游戏\\\\英雄联盟\"\n");
    const auto path = readGameInstallPath(p.prefix());
    ASSERT_TRUE(path);
    EXPECT_TRUE(std::filesystem::equivalent(*path, p.game()));
}

TEST(Registry, NotFoundCases) {
    FixturePrefix p;
    EXPECT_FALSE(readGameInstallPath(p.prefix()));  // no system.reg
    p.registry("[Software\\\\Tencent\\\\LOL] 1\n\"Other\"=\"C:\\\\x\"\n");
    EXPECT_FALSE(readGameInstallPath(p.prefix()));  // no value
    p.registry("[Software\\\\Tencent\\\\LOL] 1\n\"InstallPath\"=\"Q:\\\\x\"\n");
    EXPECT_FALSE(readGameInstallPath(p.prefix()));  // no such drive
    EXPECT_FALSE(readGameInstallPath(p.dir / "no-prefix"));
    EXPECT_FALSE(readGameInstallPath(""));
}

TEST(Registry, DecodesEscapes) {
    const std::string reg = "[A] 1\n\"v\"=\"a\\\\b\\\"c\\x4e2d\\xd83d\\xde00\"\n";
    EXPECT_EQ(findRegistryValue(reg, "a", "V"), "a\\b\"c中\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace korvana
