#pragma once
// A lock on one folder across processes: two Korvana processes (the window and a command, or two
// commands) on one game folder take turns at every read-modify-write of its files. It is an
// flock on the folder itself, so every process that reaches the folder, by any spelling of its
// path and whatever its environment, meets the same lock. Within a process it also excludes the
// other threads, and the thread that holds it may take it again.
#include <cerrno>
#include <filesystem>
#include <memory>

#include "platform/fs/files.h"

namespace korvana {

// The error of a lock that keeps out only the threads of this process: the folder could not be
// opened, or its file system refused the flock. Writers refuse to write under such a lock.
inline constexpr int kFolderNotLockable = ENOLCK;

class FolderLock {
public:
    enum Mode { Wait, IfFree };
    // Wait: waits until the folder is ours. IfFree: takes the lock only when no one holds it and
    // it keeps other processes out too; held() says whether it did. A folder that cannot be found
    // needs no lock. A confined path locks the folder its handle reaches.
    explicit FolderLock(const FilePath& folder, Mode mode = Wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return holder_ != nullptr; }
    // Fails with kFolderNotLockable when other processes are not kept out (a lock taken again
    // by its thread shares the first one's outcome). A folder that cannot be found succeeds.
    IoResult status() const;

    struct Holder;

private:
    std::shared_ptr<Holder> holder_;
};

}  // namespace korvana
