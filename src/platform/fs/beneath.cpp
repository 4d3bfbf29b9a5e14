/*
 * Opens a path below an open folder handle and returns a descriptor or a negative errno.
 * openBeneath lets the kernel confine the whole path in one openat2 call and falls back to one
 * openat per component where that call is unavailable. Both ways report a path that would leave as
 * EXDEV, but the walk also refuses links that stay inside. Two process-wide flags choose the way.
 */
#include "platform/fs/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

namespace korvana {
namespace {

std::atomic<bool> componentWalkForced{false};
std::atomic<bool> openat2Missing{false};

int openWithOpenat2(int anchor, const char* relative, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
    // openat2 fails with EINVAL on a mode that no creating flag asks for, where openat ignores it.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    while (true) {
        const long fd = ::syscall(SYS_openat2, anchor, relative, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // EAGAIN means a concurrent rename or mount kept the kernel from proving that a ".."
        // stayed inside; trying again can succeed.
        if (errno == EINTR || errno == EAGAIN) continue;
        return -errno;
    }
}

// The error of a failed open of name in folder: a link there is refused as leaving.
int openError(int folder, const std::string& name, int error) {
    // O_NOFOLLOW fails with ELOOP or ENOTDIR on a link, depending on the other flags; a second
    // look at the name turns both into EXDEV.
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) return -EXDEV;
    return -error;
}

// A link anywhere on the way is refused: the walk cannot tell where it leads without
// following it.
int openByComponents(int anchor, const std::filesystem::path& relative, int flags, mode_t mode) {
    std::vector<std::string> parts;
    for (const auto& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == "." || name == "/") continue;
        if (name == "..") return -EXDEV;
        parts.push_back(name);
    }
    UniqueFd folder(::openat(anchor, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return -errno;
    if (parts.empty()) {
        const int fd = ::openat(anchor, ".", flags | O_CLOEXEC, mode);
        return fd >= 0 ? fd : -errno;
    }
    // For "a/./b/c.txt" the parts are a, b and c.txt: a and b are opened here, each from the
    // handle before it, and c.txt below with the caller's flags.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        UniqueFd next(::openat(folder.get(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) return openError(folder.get(), parts[i], errno);
        folder = std::move(next);
    }
    const int fd = ::openat(folder.get(), parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return openError(folder.get(), parts.back(), errno);
    if (flags & O_PATH) {  // O_PATH | O_NOFOLLOW opens a link itself
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
            ::close(fd);
            return -EXDEV;
        }
    }
    return fd;
}

}  // namespace

int openBeneath(int anchor, const std::filesystem::path& relative, int flags, mode_t mode) {
    const std::string text = relative.empty() ? std::string(".") : relative.string();
    if (!componentWalkForced && !openat2Missing) {
        const int fd = openWithOpenat2(anchor, text.c_str(), flags, mode);
        // Older kernels and some sandboxes have no openat2.
        if (fd != -ENOSYS && fd != -EPERM) return fd;
        // EPERM is not remembered, since it may concern this one path only.
        if (fd == -ENOSYS) openat2Missing = true;
    }
    return openByComponents(anchor, relative, flags, mode);
}

void useComponentWalkForTesting(bool on) { componentWalkForced = on; }

}  // namespace korvana
