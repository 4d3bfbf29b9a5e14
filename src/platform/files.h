#pragma once
// File operations with outcomes the caller can report. Writes that replace a file go to a
// temporary file beside it and are renamed into place, so a crash leaves the old or the new file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

namespace fs = std::filesystem;

// Success, or the errno of the step that failed.
struct IoResult {
    int error = 0;
    explicit operator bool() const { return error == 0; }
    static IoResult ok() { return {}; }
    static IoResult fail(int error) { return {error == 0 ? 5 /* EIO */ : error}; }
};

// A short Chinese reason for an IoResult, for the user's messages.
std::string ioErrorText(IoResult result);

bool fileExists(const fs::path& path);   // a file or folder is there
bool folderExists(const fs::path& path);
IoResult makeFolders(const fs::path& path);
// Whole file; nullopt when it cannot be read (missing included).
std::optional<std::string> readFile(const fs::path& path, IoResult* result = nullptr);
IoResult writeFileAtomic(const fs::path& path, std::string_view bytes);
// Kernel copy into a temporary file beside the target, then rename over the target.
IoResult copyFileAtomic(const fs::path& from, const fs::path& to);
IoResult renamePath(const fs::path& from, const fs::path& to);
IoResult deleteFile(const fs::path& path);  // a missing file is success
// Removes a folder tree that lies strictly inside container. Refuses an empty path, "/",
// container itself and anything outside it. A missing tree is success.
IoResult deleteTreeInside(const fs::path& tree, const fs::path& container);

}  // namespace korvana

namespace korvana {

// Streams new content for target into a temporary file beside it; commit() renames it over
// target. Dropped without commit, the temporary file is removed and target is untouched.
class FileReplacement {
public:
    explicit FileReplacement(const fs::path& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    IoResult open();
    IoResult write(std::string_view bytes);
    // flushToDisk: fsync before the rename. Bulk writers skip it; the rename still replaces the
    // old file whole.
    IoResult commit(bool flushToDisk);

private:
    friend IoResult copyFileAtomic(const fs::path& from, const fs::path& to);  // copies into fd_

    fs::path target_;
    fs::path temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace korvana
