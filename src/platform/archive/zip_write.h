#pragma once
// Builds ZIP archives through libarchive's writer: in memory for the demo's packages and test
// archives whose every entry is chosen; into a file, member by member, for a shared look.
#include <string>
#include <vector>

#include "platform/fs/files.h"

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

// A member whose bytes are read from a file while the archive is written: a large package is
// never held in memory. Its name is flagged as UTF-8.
struct ZipFileMember {
    std::string name;
    FilePath source;
};

// Writes the members, stored as they are (packages are compressed already), into a temporary
// file beside target and renames it into place: target is the old file or the whole new one.
IoResult writeZipFile(const FilePath& target, const std::vector<ZipFileMember>& members);

}  // namespace korvana
