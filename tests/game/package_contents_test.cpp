// What packages hold, from their central directories, and where mounted packages overlap.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/package_contents.h"
#include "mount_fixture.h"
#include "platform/archive/zip_directory.h"
#include "support/python_zip.h"
#include "support/temp_dir.h"

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

// One line per entry: the stored name, its unpacked size, and a slash at the end for a folder. The
// folder "ui/" becomes "ui/=0/", and a five byte file in it "ui/a.dds=5".
std::vector<std::string> namesAndSizes(const std::vector<ZipDirectoryEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.name + "=" + std::to_string(entry.size) + (entry.folder ? "/" : ""));
    return out;
}

// A command of its own because ASSERT can only be used in a function that returns void. On failure
// it leaves run() alone; the caller goes on.
void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

TEST(ZipDirectory, ListsNamesAndUnpackedSizesAsTheToolsWroteThem) {
    const TempDir dir;
    struct Case {
        const char* name;
        // A function rather than a path, so each archive is built only when the loop reaches its
        // case.
        std::function<fs::path()> make;
        std::optional<std::vector<std::string>> expected;  // nullopt: no readable directory
    };
    // One repeated letter deflates to far less than 70000 bytes, so a reader that returned the
    // packed size would not match.
    const std::string big(70000, 'x');
    // The cases differ in what the reader must cope with. Backslashes in names are kept as stored.
    // -fz forces ZIP64 records even for a five byte file, so no huge archive is needed. The 4096
    // stub bytes mean the archive does not begin at byte 0.
    const Case cases[] = {
        {"python, deflated, a folder and backslashes",
         [&] {
             pythonZip(dir / "a.zip", {{"Game/", ""}, {"Game/UI/图标.dds", big}, {"Game\\Data\\x.bin", "abc"}});
             return dir / "a.zip";
         },
         std::vector<std::string>{"Game/=0/", "Game/UI/图标.dds=70000", "Game\\Data\\x.bin=3"}},
        {"Info-ZIP with ZIP64 records (zip -fz)",
         [&] {
             writeBytes(dir / "tree" / "ui" / "a.dds", "hello");
             run("cd '" + (dir / "tree").string() + "' && zip -q -fz -r ../z64.zip ui");
             return dir / "z64.zip";
         },
         std::vector<std::string>{"ui/=0/", "ui/a.dds=5"}},
        {"Info-ZIP over a file named in GBK, as older Chinese packing left them",
         [&] {
             // The name goes to disk as raw GBK bytes and must come back as UTF-8. The shell
             // pattern *.dds below keeps those bytes out of the command text.
             writeBytes(dir / "gbk" / "\xc0\xb6\xc9\xab.dds", "blue");  // 蓝色 in GBK
             run("cd '" + (dir / "gbk").string() + "' && LC_ALL=C zip -q ../gbk.zip *.dds");
             return dir / "gbk.zip";
         },
         std::vector<std::string>{"蓝色.dds=4"}},
        {"a self-extractor's stub before the archive",
         [&] {
             pythonZip(dir / "sfx.exe", {{"Game/b.dds", "12345678"}}, std::string(4096, 'M'));
             return dir / "sfx.exe";
         },
         std::vector<std::string>{"Game/b.dds=8"}},
        {"an archive without entries",
         [&] {
             // An archive with no entries gives an empty list, which is a different answer from
             // nullopt for something that is not an archive.
             pythonZip(dir / "empty.zip", {});
             return dir / "empty.zip";
         },
         std::vector<std::string>{}},
        {"not an archive",
         [&] {
             writeBytes(dir / "text.zip", "just some text, no archive at all");
             return dir / "text.zip";
         },
         std::nullopt},
        {"its directory cut off",
         [&] {
             pythonZip(dir / "whole.zip", {{"Game/c.dds", big}, {"Game/d.dds", "d"}});
             const std::string bytes = readBytes(dir / "whole.zip");
             // The end record of a ZIP without a comment is 22 bytes, so cutting 40 removes it and
             // the last 18 bytes of the directory before it.
             writeBytes(dir / "cut.zip", bytes.substr(0, bytes.size() - 40));
             return dir / "cut.zip";
         },
         std::nullopt},
        {"missing", [&] { return dir / "none.zip"; }, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto entries = readZipDirectory(c.make());
        // Comparing has_value() first keeps a missing directory apart from an empty one, and makes
        // the dereference of c.expected below valid.
        ASSERT_EQ(entries.has_value(), c.expected.has_value()) << c.name;
        if (entries) {
            EXPECT_EQ(namesAndSizes(*entries), *c.expected) << c.name;
        }
    }
}

// Paths are compared after folding letter case, separators, "./" and doubled slashes, but are
// reported as the first package that holds them spells them.
TEST(PackageConflicts, FoldLetterCaseAndSeparatorsAndGroupByThePackagesThatShare) {
    struct Case {
        const char* name;
        std::vector<NamedPackage> packages;
        // Each group pairs the labels of the packages that share with the paths they share.
        std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> groups;
    };
    const auto package = [](std::string label, std::vector<std::string> names) {
        NamedPackage p{std::move(label), {}, {}};
        for (auto& name : names) p.files.push_back({std::move(name), 1});
        return p;
    };
    // In the three package case x/a.dds is also X\A.DDS in 乙 and ./x//a.dds in 丙, so all three
    // form one group. x/b.dds is only in 甲 and 丙 and gets a group of its own instead of joining
    // the first. In the third case a/b and A\B are the same path, but one package cannot conflict
    // with itself.
    const Case cases[] = {
        {"two packages, case and separator differ",
         {package("甲", {"Game/UI/Icon.dds", "Game/UI/only.dds"}), package("乙", {"game\\ui\\ICON.DDS", "other.dds"})},
         {{{"甲", "乙"}, {"Game/UI/Icon.dds"}}}},
        {"three packages: what all three share and what two share are separate groups",
         {package("甲", {"x/a.dds", "x/b.dds"}), package("乙", {"X\\A.DDS"}), package("丙", {"x/B.dds", "./x//a.dds"})},
         {{{"甲", "乙", "丙"}, {"x/a.dds"}}, {{"甲", "丙"}, {"x/b.dds"}}}},
        {"a path twice in one package is no conflict", {package("甲", {"a/b", "A\\B"}), package("乙", {"c"})}, {}},
        {"nothing shared", {package("甲", {"a"}), package("乙", {"b"}), package("丙", {"c"})}, {}},
    };
    for (const Case& c : cases) {
        const auto groups = findConflicts(c.packages);
        ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
        for (size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].packages, c.groups[i].first) << c.name;
            EXPECT_EQ(groups[i].paths, c.groups[i].second) << c.name;
        }
    }
}

// Mounted packages are found through the list in its order; a new mount that shares files says so.
TEST(PackageConflicts, AMountThatSharesFilesNamesThePackagesInItsDoneNotice) {
    MountFixture f;
    const auto writeZip = [&](const char* category, const char* item,
                              const std::vector<std::pair<std::string, std::string>>& entries) {
        pythonZip(*packageFileOf(gameOf(f.state), categoryNamed(category), item), entries);
    };
    writeZip("界面美化", "安装萌系界面UI", {{"DATA/Menu/Icon.dds", "a"}, {"DATA/Menu/Bar.dds", "b"}});
    // Two of the three names match the first package once case and separators are folded; x
    // matches nothing. That is the 2 in the notice below.
    writeZip("载入边框", "白银变王者", {{"data\\menu\\icon.DDS", "c"}, {"data/menu/bar.dds", "d"}, {"x", "e"}});
    writeZip("载入背景", "载入佐助", {{"data/loading/bg.jpg", "f"}});
    f.mount("界面美化", "安装萌系界面UI");
    f.mount("载入背景", "载入佐助");
    // Mounted last so that both other packages are already in place: the notice names the one that
    // shares files and leaves out 载入背景.
    f.mount("载入边框", "白银变王者");
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"挂载完成", "挂载完成", "挂载完成（与“界面UI”有 2 个相同文件）"}));
    // The list names them in the fixed order; the conflict groups follow it.
    std::vector<std::string> labels;
    for (const auto& package : mountedPackages(gameOf(f.state), {})) labels.push_back(package.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"界面UI", "载入边框", "载入背景"}));
    const auto groups = findConflicts(mountedPackages(gameOf(f.state), {}));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].packages, (std::vector<std::string>{"界面UI", "载入边框"}));
    // Bar comes before Icon although the archive was given Icon first, and both keep the spelling
    // of 界面UI, the first package in the list.
    EXPECT_EQ(groups[0].paths, (std::vector<std::string>{"DATA/Menu/Bar.dds", "DATA/Menu/Icon.dds"}));
}

}  // namespace
}  // namespace korvana::test
