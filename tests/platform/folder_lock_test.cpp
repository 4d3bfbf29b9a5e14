#include "platform/fs/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <optional>

#include "platform/text/ini.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// No new descriptor can be opened while it lives: the folder cannot be opened for its flock.
// The folder is locked once before, so that the lock's bookkeeping exists already: the
// sanitizers' first look at an object's type needs a descriptor of its own.
class DescriptorsExhausted {
public:
    explicit DescriptorsExhausted(const std::filesystem::path& folder) {
        { const FolderLock warmUp(folder); }
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowestFree);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        active_ = lowestFree >= 0 && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorsExhausted() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorsExhausted(const DescriptorsExhausted&) = delete;
    DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;
    bool active() const { return active_; }

private:
    rlimit saved_{};
    bool active_ = false;
};

TEST(FolderLock, ALockThatKeepsNoProcessOutSaysSoAndWritesAreRefused) {
    TempDir dir;
    writeBytes(dir / "a.ini", "[s]\r\nk=old\r\n");
    std::optional<FolderLock> outer;
    {
        DescriptorsExhausted exhausted(dir.path());
        ASSERT_TRUE(exhausted.active());
        outer.emplace(dir.path());
    }
    EXPECT_TRUE(outer->held());
    EXPECT_EQ(outer->status().error, kFolderNotLockable);
    // A writer that takes the lock again under it shares its outcome and writes nothing.
    EXPECT_EQ(iniWrite(dir / "a.ini", "s", "k", "new").error, kFolderNotLockable);
    EXPECT_EQ(readBytes(dir / "a.ini"), "[s]\r\nk=old\r\n");
    outer.reset();
    const FolderLock fresh(dir.path());
    EXPECT_TRUE(fresh.status());
    EXPECT_TRUE(iniWrite(dir / "a.ini", "s", "k", "new"));
    EXPECT_EQ(readBytes(dir / "a.ini"), "[s]\r\nk=new\r\n");
}

TEST(FolderLock, IfFreeTakesNothingWhenItCannotKeepOtherProcessesOut) {
    TempDir dir;
    DescriptorsExhausted exhausted(dir.path());
    ASSERT_TRUE(exhausted.active());
    const FolderLock lock(dir.path(), FolderLock::IfFree);
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(lock.status());
}

TEST(FolderLock, AMissingFolderNeedsNoLock) {
    TempDir dir;
    const FolderLock lock(dir / "missing");
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(lock.status());
}

}  // namespace
}  // namespace korvana
