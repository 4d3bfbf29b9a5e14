#include "platform/fs/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include "platform/fs/beneath.h"

namespace korvana {

struct FolderLock::Holder {
    std::recursive_mutex threads;  // the threads of this process
    int depth = 0;                 // holds by the owning thread; the file lock is taken at the first
    UniqueFd file;
    bool excludesProcesses = false;  // the flock is taken
};

namespace {

std::shared_ptr<FolderLock::Holder> holderFor(const std::string& key) {
    static std::mutex registryLock;
    static std::map<std::string, std::shared_ptr<FolderLock::Holder>> holders;
    std::lock_guard guard(registryLock);
    // Entries stay for the life of the process, so a folder's later locks find the same mutex.
    auto& holder = holders[key];
    if (!holder) holder = std::make_shared<FolderLock::Holder>();
    return holder;
}

// The folder's identity, found without a descriptor of its own: a lock is still taken (and
// says it keeps no process out) when none is left.
std::string keyOf(const FilePath& folder) {
    struct stat st {};
    const auto& anchor = folder.anchorFolder();
    int found = -1;
    if (anchor && anchor->handle.valid())
        found = folder.relative().empty() ? ::fstat(anchor->handle.get(), &st)
                                          : ::fstatat(anchor->handle.get(), folder.relative().c_str(), &st, 0);
    else if (!folder.empty())
        found = ::stat(folder.full().c_str(), &st);
    if (found != 0) return {};
    return std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

}  // namespace

FolderLock::FolderLock(const FilePath& folder, Mode mode) {
    const std::string key = keyOf(folder);
    if (key.empty()) return;
    std::shared_ptr<Holder> holder = holderFor(key);
    if (mode == IfFree) {
        if (!holder->threads.try_lock()) return;
    } else {
        holder->threads.lock();
    }
    if (holder->depth++ == 0) {
        const UniqueFd handle = openFolder(folder);
        if (handle.valid()) holder->file = UniqueFd(::openat(handle.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        int taken = -1;
        while (holder->file.valid() && (taken = ::flock(holder->file.get(), mode == IfFree ? LOCK_EX | LOCK_NB : LOCK_EX)) != 0 &&
               errno == EINTR) {
        }
        holder->excludesProcesses = taken == 0;
        // Without the flock the threads of this process are still excluded; IfFree takes nothing.
        if (!holder->excludesProcesses) holder->file.reset();
        if (!holder->excludesProcesses && mode == IfFree) {
            --holder->depth;
            holder->threads.unlock();
            return;
        }
    }
    holder_ = std::move(holder);
}

IoResult FolderLock::status() const {
    return holder_ && !holder_->excludesProcesses ? IoResult::fail(kFolderNotLockable) : IoResult::ok();
}

FolderLock::~FolderLock() {
    if (!holder_) return;
    // The flock goes before the mutex, since depth and file may be touched only while the mutex is
    // held.
    if (--holder_->depth == 0) holder_->file.reset();  // closing drops the flock
    holder_->threads.unlock();
}

}  // namespace korvana
