#pragma once
// Builds a ZIP archive in memory through libarchive's writer: the demo's packages, and test
// archives whose every entry is chosen.
#include <string>
#include <vector>

namespace korvana {

struct ZipMember {
    std::string name;  // "/" between folders; a folder ends with "/"
    std::string bytes;
    bool compressed = false;  // deflate, else stored as it is
    bool utf8Name = true;     // flagged as UTF-8; else the name's bytes stand unflagged
};

// The archive's bytes; the caller writes them (writeFileAtomic). The same members always give
// the same bytes. Empty when libarchive refuses a member.
std::string zipArchive(const std::vector<ZipMember>& members);

}  // namespace korvana
