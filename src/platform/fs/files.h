#pragma once
// File operations with outcomes the caller can report. Writes that replace a file go to a
// temporary file beside it and are renamed into place, so a crash leaves the old or the new file.
// Paths below the game folder (FilePath::below) never lead a write outside it.
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/beneath.h"
#include "platform/fs/file_path.h"

namespace korvana {

namespace fs = std::filesystem;

// Success, or the errno of the step that failed.
struct IoResult {
    int error = 0;
    explicit operator bool() const { return error == 0; }
    static IoResult ok() { return {}; }
    static IoResult fail(int error) { return {error == 0 ? 5 /* EIO */ : error}; }
};

// The error of a file that is not a regular file (a FIFO, a device, a socket) where one is read.
inline constexpr int kNotRegularFile = ENODEV;
// The error of a copy whose source ended before the size it had when the copy began.
inline constexpr int kSourceShrank = ENODATA;

// A short Chinese reason for an IoResult, for the user's messages.
std::string ioErrorText(IoResult result);

bool fileExists(const FilePath& path);  // a file or folder is there
bool folderExists(const FilePath& path);
bool regularFileExists(const FilePath& path);
IoResult makeFolders(const FilePath& path);
// Whole file; nullopt when it cannot be read (missing included). Only regular files are read:
// a FIFO would hold the reader for ever.
std::optional<std::string> readFile(const FilePath& path, IoResult* result = nullptr);
// Opens a regular file for reading; anything else is refused before it is opened for reading.
UniqueFd openRegularFile(const FilePath& path, IoResult* result);
// Whether both are regular files of the same bytes; false when either cannot be read.
bool sameFileBytes(const FilePath& a, const FilePath& b);
IoResult writeFileAtomic(const FilePath& path, std::string_view bytes);
// Copies size bytes from from's current offset to to's (the kernel's copy where it can). A source
// that ends sooner fails with kSourceShrank: a short copy is not the file.
IoResult copyFileStart(int from, int to, std::int64_t size);
// Kernel copy into a temporary file beside the target, then rename over the target.
IoResult copyFileAtomic(const FilePath& from, const FilePath& to);
// The same, keeping what stood at to: in the same step it takes a writer temporary's name beside
// to, which kept then names (nullopt when nothing stood there). The caller disposes of it; a run
// killed first leaves an ordinary stale temporary, swept by a later write in that folder.
IoResult copyFileKeepingOld(const FilePath& from, const FilePath& to, std::optional<FilePath>& kept);
IoResult renamePath(const FilePath& from, const FilePath& to);
// Removes name in folder (an open handle) and, when it is a folder, everything in it; links are
// removed, never followed.
IoResult removeTreeAt(int folder, const std::string& name);
IoResult deleteFile(const FilePath& path);  // a missing file is success
// Removes a folder tree below the game folder without following any link inside it (a link
// is removed, not what it names). Refuses a plain path and the game folder itself. A missing
// tree is success.
IoResult deleteTreeBelow(const FilePath& tree);
// Bytes that an unprivileged writer can still use in the folder's file system.
std::optional<std::int64_t> freeSpace(const FilePath& folder);
// Files and folders that an unprivileged writer can still make there (free inodes); nullopt
// where the file system sets no such bound.
std::optional<std::int64_t> freeFileSlots(const FilePath& folder);

// What a path names, links inside followed: two paths with one identity reach one file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(const FilePath& path);
// The identity of a folder (links followed) in one look; nullopt when no folder is there.
std::optional<FileIdentity> folderIdentity(const std::filesystem::path& path);

// Kept free on a disk when a download or an unpacked archive is sized against its free space.
inline constexpr std::int64_t kFreeSpaceReserve = std::int64_t{64} << 20;
// Kept free of a file system's inodes when an archive's entries are counted against them.
inline constexpr std::int64_t kFreeFileSlotReserve = 1000;

// A handle of the folder (O_PATH), invalid when it cannot be opened.
UniqueFd openFolder(const FilePath& folder);

// A handle (O_PATH) of a confined path's anchor folder: the handle it was opened with when it
// has one, else the folder as its path names it now. Negative errno when it cannot be opened.
int openAnchor(const FilePath& path);
// folder as an anchor for the paths below it: the anchor of a confined path that names it, else
// the folder opened now. nullptr for an empty path.
std::shared_ptr<const AnchorFolder> anchorFolderOf(const FilePath& folder);

// Opens path's folder (below the anchor when confined); name is the last component.
struct FileSlot {
    UniqueFd folder;
    std::string name;
};
IoResult openSlot(const FilePath& path, FileSlot& slot);

// Whether name is that of a temporary file of our writers ("<target>.korvana-<pid>-<n>.tmp").
bool isWriterTemporaryName(std::string_view name);
// Whether it is one whose writer is gone: what a killed run left behind.
bool isStaleWriterTemporaryName(std::string_view name);

// The names in folder (an open handle), "." and ".." left out; nullopt when it cannot be read.
// The temporary files of our writers there whose process is gone (what a killed run left
// behind) are deleted on the way, not listed.
std::optional<std::vector<std::string>> listFolderRemovingStale(int folder);

// What stands at a slot's name, links not followed.
struct SlotContent {
    mode_t type = 0;  // the S_IFMT bits; 0 when nothing is there
    FileIdentity identity;
    std::int64_t size = 0;
    mode_t replacementMode = 0644;  // a replaced file keeps its mode; a new one gets the usual
};
SlotContent inspectSlot(const FileSlot& slot);

}  // namespace korvana

namespace korvana {

// Streams new content for target into a temporary file beside it; commit() renames it over
// target. Dropped without commit, the temporary file is removed and target is untouched. Where
// nothing stands at target yet, the file is made unnamed (O_TMPFILE) and linked into place by
// commit(): never seen half-written, and one name made instead of a name and a rename.
class FileReplacement {
public:
    // Stale temporaries of the target's folder are removed first.
    explicit FileReplacement(const FilePath& target);
    // For bulk writers that opened the folder, swept it once and looked at the target themselves.
    FileReplacement(FileSlot slot, const SlotContent& content);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    IoResult open();
    IoResult write(std::string_view bytes);
    // flushToDisk: fsync before the rename. Bulk writers skip it; the rename still replaces the
    // old file whole.
    IoResult commit(bool flushToDisk);
    // commit(true) that keeps the replaced file under a temporary name beside the target, given
    // in keptName (empty when nothing stood there).
    IoResult commitKeepingOld(std::string& keptName);
    int fd() const { return fd_.get(); }

private:
    IoResult closeWritten();

    FilePath target_;
    FileSlot slot_;
    std::optional<SlotContent> content_;
    std::string temporary_;
    UniqueFd fd_;
    bool created_ = false;
    bool unnamed_ = false;
};

}  // namespace korvana
