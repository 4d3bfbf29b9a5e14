#pragma once
// Builds a ZIP archive in memory: stored members with UTF-8 names (flag set), readable by every
// unzip tool and by extractZipInto.
#include <string>
#include <vector>

namespace korvana {

struct ZipMember {
    std::string name;   // UTF-8, "/" between folders
    std::string bytes;
};

// The archive's bytes; the caller writes them (writeFileAtomic).
std::string zipArchive(const std::vector<ZipMember>& members);

}  // namespace korvana
