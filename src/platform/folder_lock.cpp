#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "platform/beneath.h"

namespace korvana {

struct FolderLock::Holder {
    std::recursive_mutex threads;  // the threads of this process
    int depth = 0;                 // holds by the owning thread; the file lock is taken at the first
    UniqueFd file;
};

namespace {

// A folder of ours only: a folder another user made in /tmp could be swapped under us.
bool isPrivateFolder(const std::filesystem::path& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

std::filesystem::path lockFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        const std::filesystem::path folder = std::filesystem::path(runtime) / "korvana";
        ::mkdir(folder.c_str(), 0700);
        if (isPrivateFolder(folder)) return folder;
    }
    const std::filesystem::path folder = "/tmp/korvana-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    return isPrivateFolder(folder) ? folder : std::filesystem::path();
}

std::shared_ptr<FolderLock::Holder> holderFor(const std::string& key) {
    static std::mutex registryLock;
    static std::map<std::string, std::shared_ptr<FolderLock::Holder>> holders;
    std::lock_guard guard(registryLock);
    auto& holder = holders[key];
    if (!holder) holder = std::make_shared<FolderLock::Holder>();
    return holder;
}

std::string keyOf(const std::filesystem::path& folder) {
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

}  // namespace

std::filesystem::path lockFileOf(const std::filesystem::path& folder) {
    const std::string key = keyOf(folder);
    const std::filesystem::path place = key.empty() ? std::filesystem::path() : lockFolder();
    return place.empty() ? place : place / ("folder-" + key + ".lock");
}

FolderLock::FolderLock(const std::filesystem::path& folder) {
    const std::string key = keyOf(folder);
    if (key.empty()) return;
    holder_ = holderFor(key);
    holder_->threads.lock();
    if (holder_->depth++ > 0) return;
    const std::filesystem::path file = lockFileOf(folder);
    // Without a place for the lock file the threads of this process are still excluded.
    if (file.empty()) return;
    holder_->file = UniqueFd(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!holder_->file.valid()) return;
    while (::flock(holder_->file.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
}

FolderLock::~FolderLock() {
    if (!holder_) return;
    if (--holder_->depth == 0) holder_->file.reset();  // closing drops the flock
    holder_->threads.unlock();
}

}  // namespace korvana
