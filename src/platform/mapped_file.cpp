#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <emmintrin.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/files.h"

namespace korvana {

std::unique_ptr<MappedFile> MappedFile::create(const FilePath& path, std::int64_t length, std::string* error) {
    const auto failed = [error](IoResult r) {
        if (error) *error = "无法创建文件：" + ioErrorText(r);
        return nullptr;
    };
    FileSlot slot;
    if (auto r = openSlot(path, slot); !r) return failed(r);
    // Truncating in place would write through a link, hard or symbolic, to a file elsewhere.
    if (::unlinkat(slot.folder.get(), slot.name.c_str(), 0) != 0 && errno != ENOENT) return failed(IoResult::fail(errno));
    const int fd =
        ::openat(slot.folder.get(), slot.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return failed(IoResult::fail(errno));
    // Reserving the blocks up front spares each page fault its own allocation; where the file
    // system cannot, a sparse file does as well.
    if (length > 0 && ::fallocate(fd, 0, 0, static_cast<off_t>(length)) != 0 && errno != EOPNOTSUPP) {
        if (error) *error = "无法创建文件：" + ioErrorText(IoResult::fail(errno));
        ::close(fd);
        return nullptr;
    }
    if (length < 0 || ::ftruncate(fd, static_cast<off_t>(length)) != 0) {
        if (error) *error = "无法创建文件：" + ioErrorText(IoResult::fail(errno));
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<MappedFile>(Key{}, fd, length);
}

MappedFile::~MappedFile() { ::close(fd_); }

MappedFile::View MappedFile::map(std::int64_t offset, std::int64_t size) const {
    View view;
    if (offset < 0 || size <= 0 || offset > length_ || size > length_ - offset) return view;
    static const std::int64_t page = ::sysconf(_SC_PAGESIZE);
    const std::int64_t start = offset / page * page;
    const size_t mappedLength = static_cast<size_t>(offset + size - start);
    // Having the kernel read the range ahead gives its cache pages in large pieces; then
    // prefault the view for writing in one call instead of one fault per page.
    ::posix_fadvise(fd_, static_cast<off_t>(start), static_cast<off_t>(mappedLength), POSIX_FADV_WILLNEED);
    void* base = ::mmap(nullptr, mappedLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(start));
    if (base == MAP_FAILED) return view;
    ::madvise(base, mappedLength, MADV_POPULATE_WRITE);
    view.base_ = base;
    view.mappedLength_ = mappedLength;
    view.data_ = static_cast<char*>(base) + (offset - start);
    view.size_ = size;
    return view;
}

bool MappedFile::View::write(std::int64_t offset, std::string_view bytes) {
    if (offset < 0 || offset > size_ || static_cast<std::int64_t>(bytes.size()) > size_ - offset) return false;
    char* to = data_ + offset;
    const char* from = bytes.data();
    size_t left = bytes.size();
    // Plain copy up to a 16-byte boundary, streaming stores for the aligned middle, plain copy
    // for the tail.
    const size_t head = std::min(left, (16 - reinterpret_cast<std::uintptr_t>(to) % 16) % 16);
    std::memcpy(to, from, head);
    to += head;
    from += head;
    left -= head;
    for (; left >= 64; left -= 64, to += 64, from += 64) {
        const auto* source = reinterpret_cast<const __m128i*>(from);
        auto* target = reinterpret_cast<__m128i*>(to);
        _mm_stream_si128(target, _mm_loadu_si128(source));
        _mm_stream_si128(target + 1, _mm_loadu_si128(source + 1));
        _mm_stream_si128(target + 2, _mm_loadu_si128(source + 2));
        _mm_stream_si128(target + 3, _mm_loadu_si128(source + 3));
    }
    std::memcpy(to, from, left);
    _mm_sfence();
    return true;
}

MappedFile::View::~View() { release(); }

MappedFile::View::View(View&& other) noexcept { *this = std::move(other); }

MappedFile::View& MappedFile::View::operator=(View&& other) noexcept {
    if (this != &other) {
        release();
        std::swap(base_, other.base_);
        std::swap(mappedLength_, other.mappedLength_);
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }
    return *this;
}

void MappedFile::View::release() {
    if (base_) ::munmap(base_, mappedLength_);
    base_ = nullptr;
    data_ = nullptr;
    mappedLength_ = 0;
    size_ = 0;
}

}  // namespace korvana
