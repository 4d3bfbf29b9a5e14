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
    std::string_view stored;  // valid only during the visit
    bool flaggedUtf8 = false;
    std::int64_t size = 0;
    std::uint32_t crc = 0;
    bool folder = false;
    bool link = false;
};

// Visits every record of an open regular file's central directory in order, reading the
// directory in pieces rather than whole. expected is called first with the number of entries the
// end record states (bounded by what the directory's size can hold). false when the file cannot
// be read or holds no sound directory: the records visited so far are then not to be trusted.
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
