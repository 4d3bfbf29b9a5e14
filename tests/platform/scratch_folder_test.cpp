// The private temporary folder of one operation: where it is, who may enter it, and that it goes.
#include <gtest/gtest.h>

#include "platform/fs/scratch_folder.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::TempDir;

TEST(ScratchFolder, IsPrivateInTmpdirAndGoesWithEverythingInIt) {
    TempDir dir;
    // Must be set before the ScratchFolder is made, which chooses its place on construction.
    const test::ScopedVariable tmpdir("TMPDIR", dir.path().string());
    std::filesystem::path made;
    {
        const ScratchFolder scratch;
        ASSERT_TRUE(scratch.status());
        // Copied out because the path is still needed once the object is gone.
        made = scratch.path().anchor();
        EXPECT_EQ(made.parent_path(), dir.path());
        EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
        ASSERT_TRUE(makeFolders(scratch.path() / "a" / "b"));
        ASSERT_TRUE(writeFileAtomic(scratch.path() / "a" / "b" / "c.zip", "bytes"));
    }
    EXPECT_FALSE(std::filesystem::exists(made));
    // The parent must be empty too, so nothing may be left beside the removed folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A relative value would make the place depend on the current folder, so /tmp is used instead.
TEST(ScratchFolder, ARelativeTmpdirIsPassedOver) {
    const test::ScopedVariable tmpdir("TMPDIR", "relative/folder");
    const ScratchFolder scratch;
    ASSERT_TRUE(scratch.status());
    EXPECT_EQ(scratch.path().anchor().parent_path(), "/tmp");
}

}  // namespace
}  // namespace korvana
