#pragma once
// A downloaded installer copied where only we write: a folder of its own (0700) in the user's
// cache folder. The copy is written and then read for its signature through one descriptor, and
// wine is started on it, so the program that runs holds the bytes that were judged, whatever
// happens meanwhile to the download in the game folder (which any program of the Wine prefix
// may write).
//
// The copy's folder carries a shared lock for as long as a program holds it: the run that made
// it, and the installer's wine (installerCopyLock hands it on). So the copy outlives the run
// that made it while its installer still runs.
#include <filesystem>
#include <string>

#include "platform/fs/files.h"

namespace korvana {

class InstallerCopy {
public:
    // Copies source; result() says whether that worked.
    explicit InstallerCopy(const FilePath& source);
    // Removes the copy and its folder.
    ~InstallerCopy();
    InstallerCopy(const InstallerCopy&) = delete;
    InstallerCopy& operator=(const InstallerCopy&) = delete;

    IoResult result() const { return result_; }
    int fd() const { return file_.get(); }  // the descriptor the copy was written with
    const std::filesystem::path& path() const { return path_; }

private:
    IoResult result_;
    UniqueFd copies_;
    std::string folderName_;
    UniqueFd lock_;  // the own folder, locked shared while we hold the copy
    UniqueFd file_;
    std::filesystem::path path_;
};

// Where the copies are kept: $XDG_CACHE_HOME/korvana/installers (else ~/.cache/korvana/installers).
std::filesystem::path installerCopiesFolder();

// A descriptor holding the shared lock of the copy's folder, to be inherited by the program
// started on the copy; invalid when path is no copy of ours.
UniqueFd installerCopyLock(const std::filesystem::path& copy);

// Removes the copies that nobody holds any more: their run has ended and so has every program
// that inherited their lock.
void removeAbandonedInstallerCopies();

}  // namespace korvana
