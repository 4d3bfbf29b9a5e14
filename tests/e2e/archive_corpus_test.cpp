// Archives written by other tools (python's zipfile, Info-ZIP zip, bsdtar, 7-Zip, libarchive's test
// archives, and the forms they do not write, put together from the format's records) through `library add` and a lobby mount:
// each is accepted by both or refused by both with one reason, and what is unpacked is byte for
// byte what bsdtar unpacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/text/codepage.h"
#include "platform/text/text.h"
#include "support/build_paths.h"
#include "support/game_fixture.h"
#include "support/run_program.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;
using test::GameFolderFixture;
using test::readBytes;

// ASSERT_EQ only leaves this function, so after a failed command the caller still runs on; the
// failure is recorded with the command line as its message.
void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// Single quotes keep spaces and non-ASCII names whole for the shell. The path itself must hold no
// single quote.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The corpus is generated once for the suite and only read by the tests: they pass an archive's
// path to the program or copy it into a game folder of their own.
class ArchiveCorpus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        corpus_ = new test::TempDir();
        // The script gets the folder to fill as its only argument, so python3 must be on the PATH
        // before any test here can run.
        shell(std::string("python3 ") + korvana::test::sourceFolder() + "/tests/e2e/make_zip_corpus.py " + quoted(corpus_->path()));
    }
    static void TearDownTestSuite() {
        delete corpus_;
        corpus_ = nullptr;
    }
    static fs::path archive(const char* name) { return corpus_->path() / name; }

    test::ProgramRun korvana(const GameFolderFixture& game, std::vector<std::string> arguments) {
        // The options go in front of the command, and config.ini lies in the test's own temporary
        // folder, so the user's settings play no part.
        arguments.insert(arguments.begin(),
                         {"--config", (game.temp() / "config.ini").string(), "--game", game.root().string()});
        return test::runKorvana(arguments, {"WINEPREFIX=" + (game.temp() / "no-prefix").string()});
    }

    // What bsdtar unpacks, each file found in the game folder under the name Korvana gives it
    // (GBK names as UTF-8, backslashes as folders) with the same bytes.
    void expectUnpackedAsBsdtar(const fs::path& package, const GameFolderFixture& game) {
        // The reference tree lies beside the game folder, not in it, so it cannot be mistaken for
        // something the mount unpacked.
        const fs::path reference = game.temp() / "bsdtar";
        fs::create_directories(reference);
        // bsdtar converts entry names by the locale; a fixed UTF-8 one keeps the result the same
        // on every machine.
        shell("LC_ALL=C.UTF-8 bsdtar -xf " + quoted(package) + " -C " + quoted(reference));
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(reference)) {
            if (!entry.is_regular_file()) continue;
            std::string name = fs::relative(entry.path(), reference).string();
            // Bytes that are not UTF-8 are read as GBK. If that fails too, the raw name stays and
            // is the one looked up in the game folder.
            if (!isValidUtf8(name)) name = gbkToUtf8Strict(name).value_or(name);
            // This must follow the GBK conversion: the second byte of a GBK character can be 0x5C,
            // the backslash, and replacing it earlier would tear the character apart.
            for (char& c : name)
                if (c == '\\') c = '/';
            // The walk follows bsdtar's files, so files the fixture itself put into the game
            // folder do not disturb the comparison.
            EXPECT_EQ(readBytes(game.root() / name), readBytes(entry.path())) << name;
            ++files;
        }
        // Without this an archive from which bsdtar unpacks no file would pass with nothing
        // compared.
        EXPECT_GT(files, 0);
    }

    static test::TempDir* corpus_;
};

test::TempDir* ArchiveCorpus::corpus_ = nullptr;

struct Row {
    const char* archive;
    const char* refusal;                 // null: accepted
    // When left null, the mount must give the same words as the add. The search includes the
    // "挂载失败：" prefix, so an extra "美化包" right after it, as for stream-only.zip, needs its own
    // text.
    const char* mountRefusal = nullptr;  // where the mount words it otherwise
};

TEST_F(ArchiveCorpus, AddAndLobbyMountAgreeWithEachOtherAndWithBsdtar) {
    const Row rows[] = {
        {"stored.zip", nullptr},
        {"deflate.zip", nullptr},
        {"bzip2.zip", nullptr},
        {"lzma.zip", nullptr},
        {"xz.zip", nullptr},
        {"zstd.zip", nullptr},
        {"descriptors.zip", nullptr},
        {"zip64-directory.zip", nullptr},
        {"names.zip", nullptr},
        {"info-zip.zip", nullptr},
        {"bsdtar.zip", nullptr},
        {"prefix.zip", nullptr},
        {"prefix-adjusted.zip", nullptr},
        {"trailing-junk.zip", nullptr},
        {"ppmd.zip", nullptr},
        {"lzma-empty.zip", nullptr},
        {"7z-lzma-empty.zip", nullptr},
        {"link-info-zip.zip", "美化包含有链接：Air/mod/lp/alias.xml"},
        {"link-bsdtar.zip", "美化包含有链接：Air/mod/lp/alias.xml"},
        {"link-7z.zip", "美化包含有链接：Air/mod/lp/alias.xml"},
        {"link-python.zip", "美化包含有链接：Air/mod/lp/alias.xml"},
        {"test_read_format_zip_symlink.zip", "美化包含有链接：symlink"},
        {"file-and-folder.zip", "美化包中的名称既是文件又是文件夹：Air/mod"},
        {"test_read_format_zip_uncompressed_size_off_by_4gib.zip", "美化包已损坏：hello.txt"},
        {"stream-only.zip", "不是有效的 ZIP 文件", "美化包不是有效的 ZIP 文件"},
        {"deflate64.zip", "不支持的压缩方式：Deflate64"},
        {"zipcrypto.zip", "美化包已加密，无法使用"},
        {"aes.zip", "美化包已加密，无法使用"},
        {"flipped-byte.zip", "美化包已损坏：Air/mod/lp/picture.png"},
        {"wrong-crc.zip", "美化包已损坏：Air/mod/lp/frame.xml"},
        {"truncated.zip", "美化包已损坏"},
        {"empty.zip", "不是有效的 ZIP 文件", "美化包不是有效的 ZIP 文件"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.archive);
        // A fresh game folder per row: nothing unpacked from one archive can satisfy or spoil the
        // checks of the next.
        GameFolderFixture game;
        const auto added = korvana(game, {"library", "add", archive(row.archive).string()});
        const fs::path lobbyPackage = game / "Date/khd/S3客户端界面.zip";
        fs::create_directories(lobbyPackage.parent_path());
        // The mount gets its own copy under the item's fixed name, so its verdict does not depend
        // on whether the add before it succeeded.
        fs::copy_file(archive(row.archive), lobbyPackage);
        const auto mounted = korvana(game, {"mount", "大厅修改", "S3客户端界面"});
        if (!row.refusal) {
            EXPECT_EQ(added.exitStatus, 0) << added.err;
            EXPECT_EQ(mounted.exitStatus, 0) << mounted.err;
            expectUnpackedAsBsdtar(lobbyPackage, game);
            continue;
        }
        EXPECT_EQ(added.exitStatus, 1);
        // The refusal must directly follow the prefix but may be followed by more, so "美化包已损坏" for
        // truncated.zip would also match a message that goes on to name an entry.
        EXPECT_NE(added.err.find(std::string("添加失败：") + row.refusal), std::string::npos) << added.err;
        EXPECT_FALSE(fs::exists(game / "Date/add" / row.archive));
        EXPECT_EQ(mounted.exitStatus, 1);
        const char* mountRefusal = row.mountRefusal ? row.mountRefusal : row.refusal;
        EXPECT_NE(mounted.err.find(std::string("挂载失败：") + mountRefusal), std::string::npos) << mounted.err;
        // The corpus's entries, libarchive's ("file", "hello.txt") among them.
        for (const char* written : {"Air/mod/lp", "file", "hello.txt"})
            EXPECT_FALSE(fs::exists(game / written)) << written;
    }
}

// One archive mixes a flagged UTF-8 name, an unflagged GBK name and a name with backslashes, so
// choosing one encoding for the whole archive would lose at least one of the three files.
TEST_F(ArchiveCorpus, NamesAreReadPerEntry) {
    GameFolderFixture game;
    fs::create_directories(game / "Date/khd");
    fs::copy_file(archive("names.zip"), game / "Date/khd/S3客户端界面.zip");
    ASSERT_EQ(korvana(game, {"mount", "大厅修改", "S3客户端界面"}).exitStatus, 0);
    EXPECT_EQ(readBytes(game / "大厅/界面.txt"), "utf8 flagged");
    EXPECT_EQ(readBytes(game / "背景/载入.txt"), "gbk unflagged");
    EXPECT_EQ(readBytes(game / "Air/mod/windows.txt"), "backslashes");
}

}  // namespace
}  // namespace korvana
