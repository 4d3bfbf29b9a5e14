#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace korvana {

std::unique_ptr<MappedFile> MappedFile::create(const std::filesystem::path& path, std::int64_t length,
                                               std::string* error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "无法创建文件：" + ioErrorText(IoResult::fail(errno));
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
    void* base = ::mmap(nullptr, mappedLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(start));
    if (base == MAP_FAILED) return view;
    view.base_ = base;
    view.mappedLength_ = mappedLength;
    view.data_ = static_cast<char*>(base) + (offset - start);
    view.size_ = size;
    return view;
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
