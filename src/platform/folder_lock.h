#pragma once
// A lock on one folder across processes: two Korvana processes (the window and a command, or two
// commands) on one game folder take turns at every read-modify-write of its files. It is an
// flock on a lock file outside the folder, named by the folder's device and inode, in
// $XDG_RUNTIME_DIR (else a private folder in /tmp). Within a process it also excludes the other
// threads, and the thread that holds it may take it again.
#include <filesystem>
#include <memory>

namespace korvana {

class FolderLock {
public:
    // Waits until the folder is ours. A folder that cannot be found needs no lock.
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    struct Holder;

private:
    std::shared_ptr<Holder> holder_;
};

// The lock file of a folder; empty when the folder cannot be found. For tests and diagnostics.
std::filesystem::path lockFileOf(const std::filesystem::path& folder);

}  // namespace korvana
