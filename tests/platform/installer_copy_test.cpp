#include "platform/wine/installer_copy.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scoped_variable.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;

class InstallerCopyTest : public ::testing::Test {
protected:
    std::vector<std::string> copyFolders() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(installerCopiesFolder(), error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The number of a process that has ended.
    static long endedProcess() {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }

    test::TempDir dir;
    test::ScopedVariable cache{"XDG_CACHE_HOME", (dir / "cache").string()};
};

TEST_F(InstallerCopyTest, IsAPrivateReadOnlyCopyReadThroughItsOwnDescriptorAndGoesWithIt) {
    const std::string bytes(300000, 'x');
    test::writeBytes(dir / "download.tmp", bytes);
    fs::path folder;
    {
        const InstallerCopy copy(FilePath(dir / "download.tmp"));
        ASSERT_TRUE(copy.result()) << ioErrorText(copy.result());
        folder = copy.path().parent_path();
        EXPECT_EQ(folder.parent_path(), installerCopiesFolder());
        EXPECT_EQ(test::readBytes(copy.path()), bytes);
        EXPECT_EQ(fs::status(installerCopiesFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(fs::status(copy.path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_exec);
        char first = 0;
        EXPECT_EQ(::pread(copy.fd(), &first, 1, 0), 1);
        EXPECT_EQ(first, 'x');
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(InstallerCopyTest, RefusesWhatItCannotCopyOrAFolderNotOurs) {
    const InstallerCopy missing(FilePath(dir / "missing.tmp"));
    EXPECT_EQ(missing.result().error, ENOENT);
    test::writeBytes(dir / "download.tmp", "MZ");
    // A copies folder that others may enter, or a link to somewhere else, is not ours.
    fs::create_directories(installerCopiesFolder());
    fs::permissions(installerCopiesFolder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
    EXPECT_FALSE(InstallerCopy(FilePath(dir / "download.tmp")).result());
    fs::remove(installerCopiesFolder());
    fs::create_directories(dir / "elsewhere");
    fs::permissions(dir / "elsewhere", fs::perms::owner_all);
    fs::create_directory_symlink(dir / "elsewhere", installerCopiesFolder());
    EXPECT_FALSE(InstallerCopy(FilePath(dir / "download.tmp")).result());
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

TEST_F(InstallerCopyTest, TheNextStartRemovesOnlyTheCopiesOfEndedRuns) {
    fs::create_directories(installerCopiesFolder());
    fs::permissions(installerCopiesFolder(), fs::perms::owner_all);
    const std::string ended = "installer-" + std::to_string(endedProcess()) + "-aB3dE9";
    const std::string ours = "installer-" + std::to_string(::getpid()) + "-Zz0000";
    const std::string running = "installer-" + std::to_string(::getppid()) + "-Yy1111";
    for (const auto& name : {ended, ours, running, std::string("notes")})
        test::writeBytes(installerCopiesFolder() / name / "资源下载.exe", "MZ");
    removeAbandonedInstallerCopies();
    std::vector<std::string> kept = {ours, running, "notes"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(copyFolders(), kept);
}

}  // namespace
}  // namespace korvana
