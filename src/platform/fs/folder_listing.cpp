/*
 * Reads a folder through a descriptor opened for that one reading and returns its entries, or
 * nullopt when the folder cannot be opened. A path is first turned into a handle, and the handle
 * into a directory stream. The kind of an entry comes from the directory record itself; fstatat is
 * asked only where the file system leaves it unknown.
 */
#include "platform/fs/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/fs/files.h"

namespace korvana {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::optional<std::vector<FolderEntry>> listFolder(const FilePath& folder) {
    const UniqueFd handle = openFolder(folder);
    if (!handle.valid()) return std::nullopt;
    return listFolderAt(handle.get());
}

std::optional<std::vector<FolderEntry>> listFolderAt(int folder) {
    // Opening "." gives a descriptor that can be read even when folder is an O_PATH handle, with a
    // read position of its own. closedir later closes this one, and the caller's stays open.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    // fdopendir owns fd only once it succeeds, so the failure path closes it by hand.
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            // An entry removed since readdir returned it is left out.
            if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            // DT_LNK stands for everything else here: a FIFO ends up with both flags false, as a
            // link does.
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
        }
        entries.push_back({name, type == DT_REG, type == DT_DIR});
    }
    return entries;
}

std::optional<std::vector<RegularFile>> listRegularFiles(const FilePath& folder) {
    const UniqueFd handle = openFolder(folder);
    if (!handle.valid()) return std::nullopt;
    const int fd = ::openat(handle.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    struct stat folderStat {};
    if (::fstat(fd, &folderStat) != 0) return std::nullopt;
    // The folder's entries carry each name's inode: a file renamed into a name's place has
    // another, so no file needs a look of its own.
    std::vector<RegularFile> files;
    // "." and ".." need no test by name, because they are folders and the type test drops them.
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        } else if (entry->d_type != DT_REG) {
            continue;
        }
        files.push_back({entry->d_name, {static_cast<std::uint64_t>(folderStat.st_dev), static_cast<std::uint64_t>(entry->d_ino)}});
    }
    return files;
}

}  // namespace korvana
