/*
 * Copies an installer into a private folder of its own and uses flock on that folder to tell
 * copies in use from abandoned ones. The constructor makes the folder, locks it shared and only
 * then fills the file; installerCopyLock opens the same folder again for a second shared lock that
 * a started program can inherit. The cleanup removes a folder only when the process named in it is
 * gone and an exclusive lock can be had.
 */
#include "platform/wine/installer_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>

#include "platform/desktop/environment.h"

namespace korvana {
namespace {

constexpr std::string_view kFolderPrefix = "installer-";
constexpr const char* kCopyName = "资源下载.exe";

// Ours alone: a folder another user (or a link) put there could be swapped under us.
bool isPrivateFolder(int fd) {
    // Checking the descriptor, not the path, ties the answer to the folder that was opened. Mode
    // 0700 passes; 0750 leaves 0050 under the mask and fails.
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

UniqueFd openPrivateFolder(const std::filesystem::path& folder, bool create) {
    if (folder.empty()) return {};
    if (create) {
        std::error_code error;
        // Errors here and from mkdir are dropped: the folder often exists already, and a real
        // failure shows when the open below fails.
        std::filesystem::create_directories(folder.parent_path(), error);
        ::mkdir(folder.c_str(), 0700);
    }
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() || !isPrivateFolder(fd.get())) return {};
    return fd;
}

// The Korvana process a copy's folder belongs to: "installer-PID-XXXXXX".
long ownerOf(std::string_view folderName) {
    if (!folderName.starts_with(kFolderPrefix)) return 0;
    folderName.remove_prefix(kFolderPrefix.size());
    long pid = 0;
    const auto [end, failure] = std::from_chars(folderName.data(), folderName.data() + folderName.size(), pid);
    // "installer-4321-Ab12Cd" gives 4321; "installer-4321" gives 0, as no dash follows the number.
    // The view must come from a terminated string, because *end may lie just past it.
    return failure == std::errc() && end != folderName.data() && *end == '-' ? pid : 0;
}

}  // namespace

std::filesystem::path installerCopiesFolder() {
    const std::filesystem::path cache = userCacheFolder();
    return cache.empty() ? cache : cache / "installers";
}

InstallerCopy::InstallerCopy(const FilePath& source) {
    IoResult opened;
    const UniqueFd from = openRegularFile(source, &opened);
    if (!from.valid()) {
        result_ = opened;
        return;
    }
    struct stat st {};
    if (::fstat(from.get(), &st) != 0) {
        result_ = IoResult::fail(errno);
        return;
    }
    const std::filesystem::path copies = installerCopiesFolder();
    copies_ = openPrivateFolder(copies, true);
    if (!copies_.valid()) {
        result_ = IoResult::fail(EACCES);
        return;
    }
    // A folder of its own with a name nobody can guess, made 0700 by mkdtemp.
    std::string folder = (copies / (std::string(kFolderPrefix) + std::to_string(processId()) + "-XXXXXX")).string();
    // mkdtemp replaces the XXXXXX in place, so folder holds the real name from here on.
    if (!::mkdtemp(folder.data())) {
        result_ = IoResult::fail(errno);
        return;
    }
    folderName_ = std::filesystem::path(folder).filename();
    lock_ = UniqueFd(::openat(copies_.get(), folderName_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (lock_.valid() && isPrivateFolder(lock_.get()) && ::flock(lock_.get(), LOCK_SH) == 0)
        file_ = UniqueFd(::openat(lock_.get(), kCopyName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (!file_.valid()) {
        result_ = IoResult::fail(errno);
        return;
    }
    result_ = copyFileStart(from.get(), file_.get(), st.st_size);
    // Nobody writes it any more, we neither.
    if (result_ && ::fchmod(file_.get(), 0500) != 0) result_ = IoResult::fail(errno);
    path_ = std::filesystem::path(folder) / kCopyName;
}

InstallerCopy::~InstallerCopy() {
    // folderName_ is set only after mkdtemp succeeded, so a copy that failed earlier removes
    // nothing.
    if (copies_.valid() && !folderName_.empty()) removeTreeAt(copies_.get(), folderName_);
}

UniqueFd installerCopyLock(const std::filesystem::path& copy) {
    const std::filesystem::path folder = copy.parent_path();
    if (copy.filename() != kCopyName || ownerOf(folder.filename().string()) <= 0 ||
        folder.parent_path() != installerCopiesFolder())
        return {};
    UniqueFd lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // LOCK_NB gives up at once when a cleanup already holds the folder exclusively.
    if (!lock.valid() || !isPrivateFolder(lock.get()) || ::flock(lock.get(), LOCK_SH | LOCK_NB) != 0) return {};
    return lock;
}

void removeAbandonedInstallerCopies() {
    const UniqueFd copies = openPrivateFolder(installerCopiesFolder(), false);
    if (!copies.valid()) return;
    const auto names = listFolderRemovingStale(copies.get());
    if (!names) return;
    for (const std::string& name : *names) {
        const long owner = ownerOf(name);
        // A live owner may have made its folder but not locked it yet, so the lock alone would not
        // protect it.
        if (owner <= 0 || owner == processId() || !processIsGone(owner)) continue;
        // A lock held shared means an installer started on the copy still runs.
        const UniqueFd folder(::openat(copies.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // The exclusive lock is held during the removal, so installerCopyLock cannot take the
        // folder meanwhile.
        if (folder.valid() && ::flock(folder.get(), LOCK_EX | LOCK_NB) == 0) removeTreeAt(copies.get(), name);
    }
}

}  // namespace korvana
