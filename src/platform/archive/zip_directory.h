#pragma once
// What a ZIP archive holds, from its central directory alone: the entries' names and unpacked
// sizes, read from the end of the file without touching any entry's data, so that listing a
// large package, or fifty of them, costs one read of their directories. ZIP64 and a prefix
// before the first entry (a self-extractor) read as the game reads them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/file_path.h"

namespace korvana {

struct ZipDirectoryEntry {
    std::string name;  // as zipEntryName reads it
    std::int64_t size = 0;
    std::uint32_t crc = 0;
    bool folder = false;
    bool link = false;  // a symbolic link, by the Unix mode a packing tool stored
};

// One record of the central directory as it is stored, its name's bytes not yet decided.
struct ZipDirectoryRecord {
    std::string_view stored;  // valid until the next record is read
    bool flaggedUtf8 = false;
    std::int64_t size = 0;      // unpacked
    std::uint64_t packed = 0;   // the data's bytes in the archive
    std::uint64_t localHeader = 0;  // where its local header starts in the file, a prefix counted
    std::uint32_t crc = 0;
    std::uint16_t method = 0;  // 0 stored, 8 deflate, ...
    bool encrypted = false;
    bool folder = false;  // a trailing separator, or a folder by the attributes its packing tool stored
    bool link = false;
};

// The central directory read record by record, in pieces rather than whole, from the end of an
// open regular file.
class ZipDirectoryReader {
public:
    explicit ZipDirectoryReader(int fd);

    // false when the file cannot be read or holds no directory.
    bool found() const { return found_; }
    // The number of entries the end record states, bounded by what the directory can hold.
    std::size_t expectedEntries() const { return expected_; }
    // Where the directory starts in the file: no entry's data reaches past it.
    std::uint64_t start() const { return start_; }

    enum class Step { Record, End, Damaged };
    // Damaged: the directory is not sound, and the records read so far are not to be trusted.
    Step next(ZipDirectoryRecord& record);

private:
    bool ensure(std::size_t count);

    int fd_;
    bool found_ = false;
    std::size_t expected_ = 0;
    std::uint64_t start_ = 0, size_ = 0;
    std::int64_t correction_ = 0;  // a prefix's length: stated offsets count from the archive's start
    std::uint64_t base_ = 0;       // the directory's offset of buffer_[0]
    std::string buffer_;
    std::size_t at_ = 0;  // the next record in buffer_
};

// Visits every record of the directory in order. expected is called first with
// expectedEntries(). false when the file holds no sound directory: the records visited so far are
// then not to be trusted.
bool forEachZipDirectoryRecord(int fd, const std::function<void(std::size_t)>& expected,
                               const std::function<void(const ZipDirectoryRecord&)>& visit);

// nullopt when the file cannot be read or holds no sound central directory. Entries whose name
// no reading fits are left out, as the extraction skips them.
std::optional<std::vector<ZipDirectoryEntry>> readZipDirectory(const FilePath& file);
// The same for an open regular file, read by position.
std::optional<std::vector<ZipDirectoryEntry>> readZipDirectory(int fd);

// Whether an open file with no central directory is a ZIP written as a stream: local entries
// one after another up to the file's end, each as long as its header or data descriptor says.
// A cut-short archive is not.
bool holdsOnlyLocalEntries(int fd);

}  // namespace korvana
