/*
 * Blocks new entries in a folder, tries with a probe file whether the block took hold, and lifts
 * it again on destruction or at once if it did not.
 */
#include "read_only_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace korvana::test {
namespace {

bool setImmutable(const std::filesystem::path& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Changes one bit of the flags just read, so the folder's other flags survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

bool refusesNewFiles(const std::filesystem::path& folder) {
    const auto probe = folder / ".probe";
    { std::ofstream out(probe); }
    if (!std::filesystem::exists(probe)) return true;
    std::filesystem::remove(probe);
    return false;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    immutable_ = ::geteuid() == 0 && setImmutable(folder_, true);
    // Also the fallback for root where the flag cannot be set.
    if (!immutable_) ::chmod(folder_.c_str(), 0555);
    active_ = refusesNewFiles(folder_);
    if (!active_) release();
}

ReadOnlyFolder::~ReadOnlyFolder() { release(); }

// Runs a second time from the destructor if the constructor gave up; immutable_ is false by then.
void ReadOnlyFolder::release() {
    if (immutable_) setImmutable(folder_, false);
    ::chmod(folder_.c_str(), 0755);
    immutable_ = false;
}

}  // namespace korvana::test
