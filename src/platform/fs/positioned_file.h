#pragma once
// A file created at a fixed length and written at any offset, by several threads at once,
// through one descriptor.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fs/file_path.h"
#include "platform/fs/files.h"

namespace korvana {

// While it is open, the file is locked (flock): a second writer of the same file is told it is
// busy instead of truncating it, and a file that no one holds was left by a writer that ended.
class PositionedFile {
public:
    // Opens the file at path empty, taking it over whole: a link there (symbolic or hard) is
    // replaced, never written through. nullptr and a reason when it cannot be opened; busy is
    // set when another writer holds it.
    static std::unique_ptr<PositionedFile> openEmpty(const FilePath& path, std::string* error, bool* busy = nullptr);
    // openEmpty, then reserve(length).
    static std::unique_ptr<PositionedFile> create(const FilePath& path, std::int64_t length, std::string* error);

    // Makes the file exactly length bytes, its blocks reserved where the file system can.
    IoResult reserve(std::int64_t length);
    std::int64_t length() const { return length_; }

    // Writes all of bytes at offset, going on after a short write. EINVAL for a range outside
    // the file; otherwise the error of the write that failed.
    IoResult writeAt(std::int64_t offset, std::string_view bytes) const;

    // Only create() makes one.
    struct Key {
        explicit Key() = default;
    };
    PositionedFile(Key, UniqueFd fd) : fd_(std::move(fd)) {}

private:
    UniqueFd fd_;
    std::int64_t length_ = 0;
};

// Removes the file at path when no writer holds it (what a killed download left). Whether it
// removed one.
bool removeUnheldFile(const FilePath& path);

}  // namespace korvana
