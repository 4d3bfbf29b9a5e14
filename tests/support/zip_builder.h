#pragma once
// Test archives made entry by entry, names given as the exact bytes to store.
#include <filesystem>
#include <string>
#include <vector>

namespace korvana::test {

struct ZipEntry {
    std::string name;  // stored bytes; a folder ends with "/"
    std::string data;
    bool utf8Flag = false;
    bool stored = false;  // no compression, so the data stands in the file as it is
};

void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

}  // namespace korvana::test
