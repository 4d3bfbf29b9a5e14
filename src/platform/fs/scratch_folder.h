#pragma once
// A folder of one operation's own in the system's temporary space ($TMPDIR, else /tmp): made 0700
// under a name nobody can guess, removed with everything in it when the operation drops it. Files
// from outside are unpacked and judged there before anything of them reaches the game folder.
#include <string>

#include "platform/fs/files.h"

namespace korvana {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Whether the folder was made; the reason when not.
    IoResult status() const { return status_; }
    // The folder, as an anchor: nothing written through it leaves it.
    const FilePath& path() const { return path_; }

private:
    IoResult status_;
    UniqueFd parent_;
    std::string name_;
    FilePath path_;
};

}  // namespace korvana
