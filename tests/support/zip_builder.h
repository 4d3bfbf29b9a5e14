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

// The bytes of a ZIP archive with one stored entry that holds data. The same data always gives
// the same bytes, so a copy of a package can be compared with them.
std::string zipHolding(std::string_view data);

}  // namespace korvana::test
