#pragma once
// A file created at a fixed length and written through short-lived memory-mapped views.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_path.h"

namespace korvana {

class MappedFile {
public:
    // Creates (or replaces) the file at path with exactly length bytes. An existing file or link
    // there is removed first, never written through. nullptr and a reason when it cannot be created.
    static std::unique_ptr<MappedFile> create(const FilePath& path, std::int64_t length,
                                              std::string* error);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::int64_t length() const { return length_; }

    // A writable view of [offset, offset + size) of the file, unmapped when it goes away.
    class View {
    public:
        View() = default;
        ~View();
        View(View&& other) noexcept;
        View& operator=(View&& other) noexcept;
        explicit operator bool() const { return data_ != nullptr; }
        char* data() const { return data_; }
        std::int64_t size() const { return size_; }
        // Copies bytes to offset within the view with streaming stores: the data is bound for
        // the disk, not for the cache. False when it does not fit.
        bool write(std::int64_t offset, std::string_view bytes);

    private:
        friend class MappedFile;
        void release();
        void* base_ = nullptr;  // page-aligned start of the mapping
        size_t mappedLength_ = 0;
        char* data_ = nullptr;
        std::int64_t size_ = 0;
    };

    // An empty view when the range is outside the file or the mapping fails.
    View map(std::int64_t offset, std::int64_t size) const;

    // Only create() makes one.
    struct Key {
        explicit Key() = default;
    };
    MappedFile(Key, int fd, std::int64_t length) : fd_(fd), length_(length) {}

private:
    int fd_;
    std::int64_t length_;
};

}  // namespace korvana
