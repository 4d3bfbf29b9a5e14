#include "platform/zip_extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "mount_fixture.h"
#include "platform/codepage.h"
#include "support/zip_builder.h"

namespace korvana::test {
namespace {

class ZipExtract : public ::testing::Test {
protected:
    ZipExtraction extract(const std::vector<ZipEntry>& entries) {
        writeZip(archive, entries);
        return extractZipInto(archive, root.string());
    }
    TempDir dir;
    std::filesystem::path root = dir / "LOL";
    std::filesystem::path archive = dir / "package.zip";
    void SetUp() override { std::filesystem::create_directories(root); }
};

TEST_F(ZipExtract, WritesNestedFoldersAndFiles) {
    const auto result =
        extract({{"Air/", ""}, {"Air/mod/lp/a.swf", "swf"}, {"Game/DATA/Menu/b.png", "png"}, {"top.txt", "top"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    EXPECT_EQ(result.filesWritten, 3u);
    EXPECT_EQ(readBytes(root / "Air/mod/lp/a.swf"), "swf");
    EXPECT_EQ(readBytes(root / "Game/DATA/Menu/b.png"), "png");
    EXPECT_EQ(readBytes(root / "top.txt"), "top");
}

TEST_F(ZipExtract, MatchesExistingNamesWithoutCaseAndTakesBackslashesAsSeparators) {
    writeBytes(root / "Air" / "Mod" / "old.txt", "old");
    const auto result = extract({{"air\\MOD\\old.txt", "new"}, {"AIR/mod/added.txt", "added"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    EXPECT_EQ(readBytes(root / "Air" / "Mod" / "old.txt"), "new");
    EXPECT_EQ(readBytes(root / "Air" / "Mod" / "added.txt"), "added");
    EXPECT_FALSE(std::filesystem::exists(root / "air"));
}

TEST_F(ZipExtract, ReplacesAReadOnlyFile) {
    writeBytes(root / "Game" / "locked.dat", "old");
    ::chmod((root / "Game" / "locked.dat").c_str(), 0444);
    const auto result = extract({{"Game/locked.dat", "new"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    EXPECT_EQ(readBytes(root / "Game" / "locked.dat"), "new");
}

TEST_F(ZipExtract, DecidesEachNameByFlagThenUtf8ThenGbk) {
    const std::string gbkName = *utf8ToGbkStrict("大厅/背景.jpg");
    const auto result =
        extract({{gbkName, "gbk"}, {"皮肤/界面.png", "utf8 unflagged"}, {"flagged/标志.txt", "utf8 flagged", true}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    EXPECT_EQ(readBytes(root / "大厅" / "背景.jpg"), "gbk");
    EXPECT_EQ(readBytes(root / "皮肤" / "界面.png"), "utf8 unflagged");
    EXPECT_EQ(readBytes(root / "flagged" / "标志.txt"), "utf8 flagged");
    EXPECT_TRUE(result.skipped.empty());
}

TEST_F(ZipExtract, AFlaggedNameThatIsNotUtf8IsSkipped) {
    const auto result = extract({{*utf8ToGbkStrict("坏.txt"), "x", true}, {"good.txt", "good"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    EXPECT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(readBytes(root / "good.txt"), "good");
}

TEST_F(ZipExtract, SkipsEntriesThatLeaveTheFolderAndExtractsTheRest) {
    const auto result = extract({{"../outside.txt", "evil"},
                                 {"Game/../../outside2.txt", "evil"},
                                 {"..\\outside3.txt", "evil"},
                                 {"/tmp/absolute.txt", "evil"},
                                 {"C:/Windows/drive.txt", "evil"},
                                 {"Game/inside.txt", "fine"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    EXPECT_EQ(result.skipped, (std::vector<std::string>{"../outside.txt", "Game/../../outside2.txt", "..\\outside3.txt",
                                                        "/tmp/absolute.txt", "C:/Windows/drive.txt"}));
    EXPECT_EQ(readBytes(root / "Game" / "inside.txt"), "fine");
    EXPECT_FALSE(std::filesystem::exists(dir / "outside.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "outside2.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "outside3.txt"));
    EXPECT_FALSE(std::filesystem::exists(root / "C:"));
}

TEST_F(ZipExtract, ATruncatedArchiveIsDamaged) {
    writeZip(archive, {{"a.txt", std::string(5000, 'a')}, {"b.txt", std::string(5000, 'b')}});
    const std::string bytes = readBytes(archive);
    writeBytes(archive, bytes.substr(0, bytes.size() / 2));
    const auto result = extractZipInto(archive, root.string());
    EXPECT_EQ(result.outcome, ExtractOutcome::Damaged);
}

TEST_F(ZipExtract, ACorruptEntryStopsThereAndLeavesNoHalfFile) {
    writeBytes(root / "b.txt", "old b");
    writeZip(archive, {{"a.txt", "first file", false, true},
                       {"b.txt", "second file", false, true},
                       {"c.txt", "third file", false, true}});
    std::string bytes = readBytes(archive);
    bytes[bytes.find("second file")] = 'S';
    writeBytes(archive, bytes);
    const auto result = extractZipInto(archive, root.string());
    EXPECT_EQ(result.outcome, ExtractOutcome::Damaged);
    EXPECT_EQ(result.stoppedAt, "b.txt");
    EXPECT_EQ(result.filesWritten, 1u);
    EXPECT_EQ(readBytes(root / "a.txt"), "first file");
    EXPECT_EQ(readBytes(root / "b.txt"), "old b");
    EXPECT_FALSE(std::filesystem::exists(root / "c.txt"));
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()), 2);
}

TEST_F(ZipExtract, AFileThatIsNotAZipExtractsNothing) {
    writeBytes(archive, "Rar!\x1a\x07 not a zip at all");
    const auto result = extractZipInto(archive, root.string());
    EXPECT_EQ(result.outcome, ExtractOutcome::NotAZip);
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

TEST_F(ZipExtract, AFolderInTheWayStopsAtThatEntry) {
    std::filesystem::create_directories(root / "Game" / "Skin");
    const auto result = extract({{"first.txt", "1"}, {"game/skin", "a file where a folder is"}, {"last.txt", "3"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::WriteFailed);
    EXPECT_EQ(result.stoppedAt, "game/skin");
    EXPECT_FALSE(result.error);
    EXPECT_EQ(readBytes(root / "first.txt"), "1");
    EXPECT_FALSE(std::filesystem::exists(root / "last.txt"));
}

TEST_F(ZipExtract, NoGameFolderWritesNothing) {
    writeZip(archive, {{"a.txt", "a"}});
    EXPECT_EQ(extractZipInto(archive, "").outcome, ExtractOutcome::WriteFailed);
    EXPECT_EQ(extractZipInto(archive, (dir / "missing").string()).outcome, ExtractOutcome::WriteFailed);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// Through the mount worker.

const char* kSwf = "Air/mod/lp/themes/parchment/newPlayerLandingPageAssets.swf";

TEST(ExtractCategories, LobbyPackageDeletesTheLandingSwfEvenWhenItDoesNotBringItBack) {
    MountFixture f;
    writeBytes(f.game / kSwf, "game's own swf");
    writeZip(f.writePackage("大厅修改", "S3客户端界面", ""), {{"Air/mod/lp/themes/theme.swf", "s3"}});
    f.mount("大厅修改", "S3客户端界面");
    EXPECT_EQ(f.texts(), std::vector<std::string>{"挂载完成"});
    EXPECT_FALSE(std::filesystem::exists(f.game / kSwf));
    EXPECT_EQ(readBytes(f.game / "Air/mod/lp/themes/theme.swf"), "s3");
    // Extraction leaves no record.
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\n");
    EXPECT_FALSE(std::filesystem::exists(f.game / "into.ini"));
}

TEST(ExtractCategories, LobbyPackageWithoutTheSwfPresentExtracts) {
    MountFixture f;
    writeZip(f.writePackage("大厅修改", "还原客户端界面", ""), {{kSwf, "restored"}});
    f.mount("大厅修改", "还原客户端界面");
    EXPECT_EQ(f.texts(), std::vector<std::string>{"挂载完成"});
    EXPECT_EQ(readBytes(f.game / kSwf), "restored");
}

TEST(ExtractCategories, OtherPackagesKeepTheSwf) {
    MountFixture f;
    writeBytes(f.game / kSwf, "game's own swf");
    writeZip(f.writePackage("其他", "最强王者资料框", ""), {{"Air/frame.png", "frame"}});
    f.mount("其他", "最强王者资料框");
    EXPECT_EQ(readBytes(f.game / kSwf), "game's own swf");
    EXPECT_EQ(readBytes(f.game / "Air/frame.png"), "frame");
}

TEST(ExtractCategories, SkippedEntriesAreNamedInTheMessage) {
    MountFixture f;
    writeZip(f.writePackage("其他", "最强王者资料框", ""), {{"../escape.txt", "x"}, {"Air/frame.png", "frame"}});
    f.mount("其他", "最强王者资料框");
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_EQ(f.notice.shown()[0].text, "挂载完成\r\n已跳过 1 个不安全的路径：../escape.txt");
    EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Warning);
    EXPECT_EQ(readBytes(f.game / "Air/frame.png"), "frame");
}

TEST(ExtractCategories, FailuresAreReportedNotCompleted) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* messageStart;
    };
    const Case cases[] = {
        {"not a zip", [](const auto& p) { writeBytes(p, "plain text"); }, "挂载失败：美化包不是有效的 ZIP 文件"},
        {"truncated",
         [](const auto& p) {
             writeZip(p, {{"a.txt", std::string(4000, 'a')}});
             const std::string bytes = readBytes(p);
             writeBytes(p, bytes.substr(0, bytes.size() - 30));
         },
         "挂载失败：美化包已损坏"},
        {"folder in the way",
         [](const auto& p) {
             writeZip(p, {{"TCLS", "a file over the launcher's folder"}});
         },
         "挂载失败：无法写入“TCLS”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MountFixture f;
        c.make(f.writePackage("其他", "最强王者资料框", ""));
        f.mount("其他", "最强王者资料框");
        ASSERT_EQ(f.notice.shown().size(), 1u);
        EXPECT_TRUE(f.notice.shown()[0].text.starts_with(c.messageStart)) << f.notice.shown()[0].text;
        EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Error);
    }
}

}  // namespace
}  // namespace korvana::test
