// Our own reader of stored and deflated entries, on archives written by the packing tools
// themselves: it (not libarchive) reads each of them, entry by entry, to the bytes the archive was
// made from, and refuses each kind of damage at the entry it lies in.
#include "platform/archive/zip_entry_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/archive/zip_extract.h"
#include "platform/archive/zip_format.h"
#include "platform/fs/files.h"
#include "support/temp_dir.h"

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

// Larger than the reader's window and its unpacked blocks; one file empty.
std::map<std::string, std::string> sourceFiles() {
    std::string picture(300 << 10, '\0');
    std::uint64_t state = 88172645463325252u;
    for (char& c : picture) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        c = static_cast<char>(state);
    }
    std::string layout;
    while (layout.size() < (600 << 10))
        layout += "<frame width='800' height='500'>lobby " + std::to_string(layout.size()) + "</frame>\n";
    return {{"Air/mod/lp/picture.png", picture},
            {"Air/mod/lp/frame.xml", layout},
            {"Air/empty.txt", ""},
            {"Game/DATA/readme.txt", "readme\n"}};
}

// What a reader gives: every file entry's bytes by name, and the folder entries.
struct ReadBack {
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    bool whole = false;  // every entry read to its end, none damaged
};

ReadBack readWithEntrySource(ZipSource& source) {
    ReadBack back;
    ZipEntryHeader header;
    for (ZipStep step = source.next(header);; step = source.next(header)) {
        if (step == ZipStep::End) break;
        if (step == ZipStep::Damaged) return back;
        if (header.folder) {
            back.folders.insert(header.stored);
            continue;
        }
        std::string& bytes = back.files[header.stored];
        ZipData data = ZipData::Block;
        for (std::string_view block; data == ZipData::Block;) {
            data = source.read(block);
            if (data == ZipData::Block) bytes += block;
        }
        if (data == ZipData::Damaged) return back;
    }
    back.whole = true;
    return back;
}

class ZipEntrySourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        work_ = new TempDir();
        for (const auto& [name, bytes] : sourceFiles()) writeBytes(work_->path() / "tree" / name, bytes);
    }
    static void TearDownTestSuite() {
        delete work_;
        work_ = nullptr;
    }

    // Runs a shell command in the source tree, OUT naming the archive it writes.
    static fs::path make(const std::string& name, const std::string& command) {
        const fs::path archive = work_->path() / name;
        fs::remove(archive);
        const std::string line = "cd '" + (work_->path() / "tree").string() + "' && OUT='" + archive.string() +
                                 "' && {\n" + command + "\n} >/dev/null 2>&1";
        EXPECT_EQ(std::system(line.c_str()), 0) << command;
        return archive;
    }

    static std::unique_ptr<ZipSource> openOwn(const fs::path& archive, UniqueFd& fd) {
        fd = UniqueFd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
        return ZipEntrySource::open(fd.get());
    }

    static TempDir* work_;
};

TempDir* ZipEntrySourceTest::work_ = nullptr;

// A python script, read from the command's standard input, with OUT as its argument.
std::string python(const std::string& script) {
    return "python3 - \"$OUT\" <<'EOF'\nimport os, sys, zipfile\n" + script + "EOF\n";
}

TEST_F(ZipEntrySourceTest, ReadsWhatEachToolWritesToTheBytesItWasMadeFrom) {
    const struct {
        const char* tool;
        std::string command;
    } archives[] = {
        {"Info-ZIP zip, deflated", "zip -q -r -X \"$OUT\" Air Game"},
        {"Info-ZIP zip, stored", "zip -q -r -X -0 \"$OUT\" Air Game"},
        {"Info-ZIP zip into a pipe: data descriptors", "zip -q -r -X - Air Game | cat > \"$OUT\""},
        {"Info-ZIP zip, ZIP64 forced", "zip -q -r -X -fz \"$OUT\" Air Game"},
        {"Info-ZIP's archive behind a self-extractor's stub, offsets not adjusted",
         "{ printf 'MZ stub'; head -c 5000 /dev/zero; zip -q -r -X - Air Game | cat; } > \"$OUT\""},
        {"Info-ZIP's archive behind a stub, offsets adjusted (zip -A)",
         "{ printf 'MZ stub'; zip -q -r -X - Air Game | cat; } > \"$OUT\" && zip -q -A \"$OUT\""},
        {"bsdtar, deflated", "bsdtar --format zip -cf \"$OUT\" Air Game"},
        {"bsdtar, stored with data descriptors",
         "bsdtar --format zip --options zip:compression=store -cf \"$OUT\" Air Game"},
        {"7-Zip, deflated", "7zz a -tzip \"$OUT\" Air Game"},
        {"7-Zip, stored", "7zz a -tzip -mx0 \"$OUT\" Air Game"},
        {"python zipfile, deflated",
         python("z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                "for d, _, names in os.walk('.'):\n"
                "    for n in names: z.write(os.path.join(d, n)[2:])\n"
                "z.close()\n")},
        {"python zipfile, stored, ZIP64 forced",
         python("z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                "for d, _, names in os.walk('.'):\n"
                "    for n in names:\n"
                "        p = os.path.join(d, n)[2:]\n"
                "        with z.open(p, 'w', force_zip64=True) as f: f.write(open(p, 'rb').read())\n"
                "z.close()\n")},
    };
    const auto expected = sourceFiles();
    for (const auto& archive : archives) {
        SCOPED_TRACE(archive.tool);
        const fs::path path = make("tool.zip", archive.command);
        UniqueFd fd;
        const auto source = openOwn(path, fd);
        ASSERT_NE(source, nullptr) << "libarchive would read it";
        const ReadBack back = readWithEntrySource(*source);
        EXPECT_TRUE(back.whole);
        // Compared name by name: a message of a whole megabyte helps no one.
        EXPECT_EQ(back.files.size(), expected.size());
        for (const auto& [name, bytes] : expected)
            EXPECT_TRUE(back.files.count(name) && back.files.at(name) == bytes) << name;
        for (const std::string& folder : back.folders) EXPECT_EQ(folder.back(), '/') << folder;
        EXPECT_EQ(checkZipArchive(path).outcome, ExtractOutcome::Done);
    }
}

// The offset in bytes of the central record, or the local header, of the entry named name.
std::size_t recordOf(const std::string& bytes, std::string_view signature, std::size_t nameAt, std::size_t lengthAt,
                     const std::string& name) {
    for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4))
        if (zip::u16(bytes, at + lengthAt) == name.size() && bytes.compare(at + nameAt, name.size(), name) == 0)
            return at;
    ADD_FAILURE() << "no record of " << name;
    return 0;
}
std::size_t centralOf(const std::string& bytes, const std::string& name) {
    return recordOf(bytes, std::string_view("PK\x01\x02", 4), zip::kEntryHeader, 28, name);
}
std::size_t localOf(const std::string& bytes, const std::string& name) {
    return recordOf(bytes, std::string_view("PK\x03\x04", 4), zip::kLocalHeader, 26, name);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}
void add32(std::string& bytes, std::size_t at, std::int64_t change) {
    put32(bytes, at, static_cast<std::uint32_t>(zip::u32(bytes, at) + change));
}

// Each kind of damage, put into an archive the tools wrote: refused as damaged at its entry by
// the check a package's addition makes, with the directory still sound so that our reader is the
// one that finds it.
TEST_F(ZipEntrySourceTest, RefusesEachDamageAtItsEntry) {
    const std::string deflated = readBytes(make("deflated.zip", "zip -q -r -X \"$OUT\" Air Game"));
    const std::string zip64 = readBytes(make("zip64.zip", "zip -q -r -X -fz \"$OUT\" Air Game"));
    const std::string frame = "Air/mod/lp/frame.xml", picture = "Air/mod/lp/picture.png";
    const struct {
        const char* damage;
        const std::string& archive;
        std::function<void(std::string&)> put;
        std::string stoppedAt;
    } cases[] = {
        {"a CRC-32 mismatch", deflated, [&](std::string& b) { add32(b, centralOf(b, frame) + 16, 1); }, frame},
        {"a byte of the data flipped", deflated,
         [&](std::string& b) { b[localOf(b, picture) + zip::kLocalHeader + picture.size() + 1000] ^= 0x20; }, picture},
        {"an unpacked size one byte too large", deflated,
         [&](std::string& b) { add32(b, centralOf(b, frame) + 24, 1); }, frame},
        {"an unpacked size one byte too small", deflated,
         [&](std::string& b) { add32(b, centralOf(b, frame) + 24, -1); }, frame},
        {"an unpacked size 4 GiB too large, in the ZIP64 field", zip64,
         [&](std::string& b) { add32(b, centralOf(b, frame) + zip::kEntryHeader + frame.size() + 8, 1); }, frame},
        {"a packed size that ends the data early", deflated,
         [&](std::string& b) { add32(b, centralOf(b, frame) + 20, -10); }, frame},
        {"a local header whose name disagrees with the directory", deflated,
         [&](std::string& b) { b[localOf(b, frame) + zip::kLocalHeader + frame.size() - 1] = 'X'; }, frame},
        {"a local header whose method disagrees with the directory", deflated,
         [&](std::string& b) { b[localOf(b, frame) + 8] = 0; }, frame},
        {"a local header past the archive's entries", deflated,
         [&](std::string& b) { put32(b, centralOf(b, frame) + 42, static_cast<std::uint32_t>(b.size() - 30)); }, frame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        std::string bytes = c.archive;
        c.put(bytes);
        const fs::path path = work_->path() / "damaged.zip";
        writeBytes(path, bytes);
        UniqueFd fd;
        const auto source = openOwn(path, fd);
        ASSERT_NE(source, nullptr);
        const ReadBack back = readWithEntrySource(*source);
        EXPECT_FALSE(back.whole);
        const ZipExtraction checked = checkZipArchive(path);
        EXPECT_EQ(checked.outcome, ExtractOutcome::Damaged);
        EXPECT_EQ(checked.stoppedAt, c.stoppedAt);
    }
}

// A cut-short archive has lost its directory: libarchive's reader decides, and finds it damaged.
TEST_F(ZipEntrySourceTest, ACutShortArchiveIsLeftToLibarchiveAndDamaged) {
    const std::string whole = readBytes(make("whole.zip", "zip -q -r -X \"$OUT\" Air Game"));
    const fs::path path = work_->path() / "cut.zip";
    writeBytes(path, whole.substr(0, whole.size() / 2));
    UniqueFd fd;
    EXPECT_EQ(openOwn(path, fd), nullptr);
    EXPECT_EQ(checkZipArchive(path).outcome, ExtractOutcome::Damaged);
}

// The entries are read in the order of the central directory, as the game reads them, whatever
// the order of their data; an entry of another method leaves the whole archive to libarchive.
TEST_F(ZipEntrySourceTest, FollowsTheDirectorysOrderAndLeavesOtherMethodsToLibarchive) {
    const fs::path reordered =
        make("reordered.zip", python("z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                     "z.writestr('first.txt', 'first')\n"
                                     "z.writestr('second.txt', 'second')\n"
                                     "z.filelist.reverse()\nz.close()\n"));
    UniqueFd fd;
    auto source = openOwn(reordered, fd);
    ASSERT_NE(source, nullptr);
    ZipEntryHeader header;
    std::vector<std::string> order;
    while (source->next(header) == ZipStep::Entry) order.push_back(header.stored);
    EXPECT_EQ(order, (std::vector<std::string>{"second.txt", "first.txt"}));

    const fs::path mixed = make("mixed.zip", python("z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                           "z.writestr('a.txt', 'a')\n"
                                           "z.writestr('b.txt', 'b', compress_type=zipfile.ZIP_BZIP2)\n"
                                           "z.close()\n"));
    EXPECT_EQ(openOwn(mixed, fd), nullptr);
    EXPECT_EQ(checkZipArchive(mixed).outcome, ExtractOutcome::Done);
}

}  // namespace
}  // namespace korvana::test
