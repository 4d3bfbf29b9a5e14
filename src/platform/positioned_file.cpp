#include "platform/positioned_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvana {

std::unique_ptr<PositionedFile> PositionedFile::create(const FilePath& path, std::int64_t length,
                                                       std::string* error) {
    const auto failed = [error](IoResult r) {
        if (error) *error = "无法创建文件：" + ioErrorText(r);
        return nullptr;
    };
    if (length < 0) return failed(IoResult::fail(EINVAL));
    FileSlot slot;
    if (auto r = openSlot(path, slot); !r) return failed(r);
    // Truncating in place would write through a link, hard or symbolic, to a file elsewhere.
    if (::unlinkat(slot.folder.get(), slot.name.c_str(), 0) != 0 && errno != ENOENT)
        return failed(IoResult::fail(errno));
    UniqueFd fd(::openat(slot.folder.get(), slot.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         0644));
    if (!fd.valid()) return failed(IoResult::fail(errno));
    // Reserved blocks keep the parts of one file together on disk and make a full disk fail
    // here rather than halfway; where the file system cannot reserve, a sparse file does.
    if (length > 0 && ::fallocate(fd.get(), 0, 0, static_cast<off_t>(length)) != 0 && errno != EOPNOTSUPP)
        return failed(IoResult::fail(errno));
    if (::ftruncate(fd.get(), static_cast<off_t>(length)) != 0) return failed(IoResult::fail(errno));
    return std::make_unique<PositionedFile>(Key{}, std::move(fd), length);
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
