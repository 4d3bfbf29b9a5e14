#include "platform/fs/positioned_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korvana {

namespace {

constexpr const char* kBusyText = "另一个下载正在写入这个文件";

// A regular file of its own there, not a link to one elsewhere.
bool ownRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

bool lockedByOthers(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return errno == EWOULDBLOCK;
    }
    return false;
}

}  // namespace

std::unique_ptr<PositionedFile> PositionedFile::openEmpty(const FilePath& path, std::string* error, bool* busy) {
    const auto failed = [error](IoResult r, const std::string& reason = {}) {
        if (error) *error = reason.empty() ? "无法创建文件：" + ioErrorText(r) : reason;
        return nullptr;
    };
    FileSlot slot;
    if (auto r = openSlot(path, slot); !r) return failed(r);
    const int folder = slot.folder.get();
    // The file that stands there is kept (its lock is what a second writer meets) unless it is a
    // link, which is replaced: truncating it would write through to a file elsewhere.
    UniqueFd fd(::openat(folder, slot.name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (fd.valid() && !ownRegularFile(fd.get())) fd.reset();
    if (!fd.valid()) {
        if (::unlinkat(folder, slot.name.c_str(), 0) != 0 && errno != ENOENT) return failed(IoResult::fail(errno));
        fd = UniqueFd(::openat(folder, slot.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!fd.valid()) return failed(IoResult::fail(errno));
    }
    if (lockedByOthers(fd.get())) {
        if (busy) *busy = true;
        return failed({}, kBusyText);
    }
    if (::ftruncate(fd.get(), 0) != 0) return failed(IoResult::fail(errno));
    return std::make_unique<PositionedFile>(Key{}, std::move(fd));
}

std::unique_ptr<PositionedFile> PositionedFile::create(const FilePath& path, std::int64_t length, std::string* error) {
    if (length < 0) {
        if (error) *error = "无法创建文件：" + ioErrorText(IoResult::fail(EINVAL));
        return nullptr;
    }
    auto file = openEmpty(path, error);
    if (!file) return nullptr;
    if (auto r = file->reserve(length); !r) {
        if (error) *error = "无法创建文件：" + ioErrorText(r);
        return nullptr;
    }
    return file;
}

IoResult PositionedFile::reserve(std::int64_t length) {
    if (length < 0) return IoResult::fail(EINVAL);
    // Reserved blocks keep the parts of one file together on disk and make a full disk fail
    // here rather than halfway; where the file system cannot reserve, a sparse file does.
    if (length > 0 && ::fallocate(fd_.get(), 0, 0, static_cast<off_t>(length)) != 0 && errno != EOPNOTSUPP)
        return IoResult::fail(errno);
    if (::ftruncate(fd_.get(), static_cast<off_t>(length)) != 0) return IoResult::fail(errno);
    length_ = length;
    return {};
}

bool removeUnheldFile(const FilePath& path) {
    FileSlot slot;
    if (!openSlot(path, slot)) return false;
    const UniqueFd fd(::openat(slot.folder.get(), slot.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || !ownRegularFile(fd.get()) || lockedByOthers(fd.get())) return false;
    return ::unlinkat(slot.folder.get(), slot.name.c_str(), 0) == 0;
}

IoResult PositionedFile::writeAt(std::int64_t offset, std::string_view bytes) const {
    if (offset < 0 || offset > length_ || static_cast<std::int64_t>(bytes.size()) > length_ - offset)
        return IoResult::fail(EINVAL);
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return IoResult::fail(errno);
        }
        if (n == 0) return IoResult::fail(EIO);
        bytes.remove_prefix(static_cast<size_t>(n));
        offset += n;
    }
    return {};
}

}  // namespace korvana
