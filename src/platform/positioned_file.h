#pragma once
// A file created at a fixed length and written at any offset, by several threads at once,
// through one descriptor.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_path.h"
#include "platform/files.h"

namespace korvana {

class PositionedFile {
public:
    // Creates (or replaces) the file at path with exactly length bytes, its blocks reserved where
    // the file system can. An existing file or link there is removed first, never written
    // through. nullptr and a reason when it cannot be created.
    static std::unique_ptr<PositionedFile> create(const FilePath& path, std::int64_t length, std::string* error);

    std::int64_t length() const { return length_; }

    // Writes all of bytes at offset, going on after a short write. EINVAL for a range outside
    // the file; otherwise the error of the write that failed.
    IoResult writeAt(std::int64_t offset, std::string_view bytes) const;

    // Only create() makes one.
    struct Key {
        explicit Key() = default;
    };
    PositionedFile(Key, UniqueFd fd, std::int64_t length) : fd_(std::move(fd)), length_(length) {}

private:
    UniqueFd fd_;
    std::int64_t length_;
};

}  // namespace korvana
