#pragma once
// Reading what a folder holds without changing it: links are reported, never followed, and
// nothing is swept on the way (unlike the writers' own listing, which removes stale temporaries).
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/file_path.h"
#include "platform/fs/files.h"

namespace korvana {

struct FolderEntry {
    std::string name;
    bool regular = false;  // a regular file (not a link, folder, FIFO or device)
    bool folder = false;
};

// The entries of folder, "." and ".." left out; nullopt when it cannot be read (missing included).
// Every listing of the program goes through these two.
std::optional<std::vector<FolderEntry>> listFolder(const FilePath& folder);
// The same for an open handle of a folder (O_PATH will do).
std::optional<std::vector<FolderEntry>> listFolderAt(int folder);

struct RegularFile {
    std::string name;
    FileIdentity identity;
};
// The regular files of folder (links not followed) with what stands at each name, from the
// listing alone: for telling later whether another file took a name's place.
std::optional<std::vector<RegularFile>> listRegularFiles(const FilePath& folder);

}  // namespace korvana
