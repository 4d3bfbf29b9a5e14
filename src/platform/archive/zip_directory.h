#pragma once
// What a ZIP archive holds, from its central directory alone: the entries' names and unpacked
// sizes, read from the end of the file without touching any entry's data, so that listing a
// large package, or fifty of them, costs one read of their directories. ZIP64 and a prefix
// before the first entry (a self-extractor) read as the game reads them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/file_path.h"

namespace korvana {

struct ZipDirectoryEntry {
    std::string name;  // UTF-8: flagged as such or valid as such, else read as GBK
    std::int64_t size = 0;
    bool folder = false;
};

// nullopt when the file cannot be read or holds no sound central directory.
std::optional<std::vector<ZipDirectoryEntry>> readZipDirectory(const FilePath& file);

}  // namespace korvana
