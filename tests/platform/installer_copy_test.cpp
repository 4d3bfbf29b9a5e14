/*
 * Covers the life of an installer copy: made from a download into its own folder under
 * installerCopiesFolder(), held by a lock on that folder, and removed either with its
 * InstallerCopy object or by removeAbandonedInstallerCopies() at a later start. A folder's name
 * carries the number of the process that made it, and the lock can pass to a started program, so a
 * copy may outlive its maker. Several tests build such folders by hand to play runs that have
 * ended. The copies folder must be open to its owner alone, which is why those tests set its
 * permissions before anything else.
 */
#include "platform/wine/installer_copy.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/desktop/process.h"
#include "platform/wine/wine_prefixes.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"
#include "support/windows_program.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;

// Points XDG_CACHE_HOME into the temporary folder, so that the copies of a real run are not
// touched. dir has to be declared before cache, whose value is built from it.
class InstallerCopyTest : public ::testing::Test {
protected:
    // Names are sorted because a directory is listed in no fixed order. The error code keeps a
    // missing folder from throwing: the result is then empty.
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
        // The child ends at once and is waited for. Without that wait it would remain as a zombie,
        // whose number still counts as a process in use.
        const pid_t child = ::fork();
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // program.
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
        // The copy lives in this inner block alone, so the check after it sees what the destructor
        // left. The folder's path is kept outside for that.
        const InstallerCopy copy(FilePath(dir / "download.tmp"));
        ASSERT_TRUE(copy.result()) << ioErrorText(copy.result());
        folder = copy.path().parent_path();
        EXPECT_EQ(folder.parent_path(), installerCopiesFolder());
        EXPECT_EQ(test::readBytes(copy.path()), bytes);
        // The mask keeps the nine permission bits and drops set-id and sticky bits from the
        // comparison.
        EXPECT_EQ(fs::status(installerCopiesFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(fs::status(copy.path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_exec);
        char first = 0;
        // pread names its own offset, so the check works wherever the descriptor's position
        // stands.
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
    // The mode is 0755: others cannot write here, yet being able to enter and list is enough for a
    // refusal.
    fs::permissions(installerCopiesFolder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
    EXPECT_FALSE(InstallerCopy(FilePath(dir / "download.tmp")).result());
    // fs::remove takes away a folder only when it is empty, and throws otherwise. The step
    // therefore also shows that the refused copy left nothing in it.
    fs::remove(installerCopiesFolder());
    fs::create_directories(dir / "elsewhere");
    // The target is as private as a good copies folder, which leaves the link itself as the reason
    // to refuse.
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
    // The parent process runs at least as long as this test waits to report to it, so its number
    // stands for another live run.
    const std::string running = "installer-" + std::to_string(::getppid()) + "-Yy1111";
    for (const auto& name : {ended, ours, running, std::string("notes")})
        test::writeBytes(installerCopiesFolder() / name / "资源下载.exe", "MZ");
    removeAbandonedInstallerCopies();
    std::vector<std::string> kept = {ours, running, "notes"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(copyFolders(), kept);
}

// The run that made the copy has ended, but the installer started on it still runs: the copy
// stays until the installer (which inherited the copy's lock) has ended too.
TEST_F(InstallerCopyTest, ACopyStaysWhileTheInstallerStartedOnItRuns) {
    fs::create_directories(installerCopiesFolder());
    fs::permissions(installerCopiesFolder(), fs::perms::owner_all);
    // Judged by the process number in its name alone, this folder would be removed. Only the lock
    // can keep it.
    const fs::path folder = installerCopiesFolder() / ("installer-" + std::to_string(endedProcess()) + "-Qq2222");
    test::writeBytes(folder / "资源下载.exe", "MZ");
    // installerCopyLock gives no lock for a folder that its group may read, so the hand-made one
    // is closed to others first.
    fs::permissions(folder, fs::perms::owner_all);
    // The flag is shared with the callback, so it stays valid even if the test returns early on a
    // failed assertion.
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        // Leaving this block closes the test's own descriptor. From then on the lock is held
        // through the one that the sleep process inherited.
        const UniqueFd lock = installerCopyLock(folder / "资源下载.exe");
        ASSERT_TRUE(lock.valid());
        const ProcessWatch watch = startAndWatch({"sleep", "1"}, {}, {}, std::chrono::milliseconds(0), {},
                                                 [ended] { *ended = true; }, lock.get());
        ASSERT_TRUE(watch.started);
        ASSERT_FALSE(watch.exited);
    }
    removeAbandonedInstallerCopies();
    EXPECT_TRUE(fs::exists(folder / "资源下载.exe"));
    // Waits up to 5 seconds (250 steps of 20 ms) for a process that sleeps for one.
    for (int i = 0; i < 250 && !*ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(*ended);
    removeAbandonedInstallerCopies();
    EXPECT_FALSE(fs::exists(folder));
}

// The installer started on a copy holds the copy's folder, and so its lock, open for as long as
// it runs.
TEST_F(InstallerCopyTest, TheInstallersWineInheritsTheCopysLock) {
    std::string error;
    const std::string program = test::windowsProgram("x86_64", &error);
    ASSERT_FALSE(program.empty()) << error;
    test::writeBytes(dir / "download.tmp", program);
    const auto game = dir / "home/.wine/drive_c/Games/LOL";
    fs::create_directories(game);
    const auto wine = dir / "bin/wine";
    test::writeFakeWine(wine, "for fd in /proc/$$/fd/*; do readlink \"$fd\"; done > \"$0.fds\"\nexit 0");
    // The fake wine comes first in PATH, HOME holds the .wine prefix made above, and an empty
    // WINEPREFIX keeps the caller's own prefix out of the test.
    const test::ScopedVariable path("PATH", (dir / "bin").string() + ":/usr/bin:/bin"), home("HOME", (dir / "home").string()),
        prefix("WINEPREFIX", "");
    const InstallerCopy copy(FilePath(dir / "download.tmp"));
    ASSERT_TRUE(copy.result());
    const StartOutcome outcome = startInstallerInGamePrefix(copy.path(), game);
    ASSERT_TRUE(outcome.started) << outcome.failure;
    test::fakeWineLog(wine);
    std::string held;
    // The list is written by another process, so it is polled for up to 2 seconds until a first
    // line is there.
    for (int i = 0; i < 100 && held.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        held = test::readBytes(wine.string() + ".fds");
    }
    // The line break is part of the search: the folder itself must be open, and a descriptor on
    // the file inside it would not match.
    EXPECT_NE(held.find(copy.path().parent_path().string() + "\n"), std::string::npos) << held;
}

TEST_F(InstallerCopyTest, OnlyACopyOfOursHandsItsLockOn) {
    fs::create_directories(installerCopiesFolder());
    fs::permissions(installerCopiesFolder(), fs::perms::owner_all);
    const fs::path ours = installerCopiesFolder() / "installer-1-Aa0000";
    for (const fs::path& folder : {ours, installerCopiesFolder() / "notes", dir / "installer-1-Bb1111"}) {
        test::writeBytes(folder / "资源下载.exe", "MZ");
        test::writeBytes(folder / "other.exe", "MZ");
        fs::permissions(folder, fs::perms::owner_all);
    }
    EXPECT_TRUE(installerCopyLock(ours / "资源下载.exe").valid());
    // The paths fail for different reasons: another file name, a folder not named as a copy, a
    // folder outside the copies folder, and a bare name with no folder at all.
    for (const fs::path& copy : {ours / "other.exe", installerCopiesFolder() / "notes/资源下载.exe",
                                 dir / "installer-1-Bb1111/资源下载.exe", fs::path("资源下载.exe")})
        EXPECT_FALSE(installerCopyLock(copy).valid()) << copy;
    fs::permissions(ours, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_FALSE(installerCopyLock(ours / "资源下载.exe").valid()) << "a folder others may read is not ours";
}

}  // namespace
}  // namespace korvana
