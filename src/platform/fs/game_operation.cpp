/*
 * Ties an operation to one handle of the game folder and resolves its game paths below that
 * handle, remembering the ones found. File work copies the operation and holds the folder's lock
 * for its whole lifetime. Deletions made through it go to the watcher when the work is watched,
 * and are plain deletions otherwise.
 */
#include "platform/fs/game_operation.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/fs/files.h"
#include "platform/fs/game_path.h"

namespace korvana {

GameOperation::GameOperation(std::string root) : root_(std::move(root)) {
    if (root_.empty()) return;
    auto anchor = std::make_shared<AnchorFolder>();
    anchor->path = root_;
    const int fd = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // When the open fails the anchor is still kept, with an invalid handle: hasFolder() is then
    // true while the folder itself is absent.
    if (fd >= 0) anchor->handle = UniqueFd(fd);
    anchor_ = std::move(anchor);
    resolved_ = std::make_shared<Resolved>();
}

bool GameOperation::folderPresent() const { return anchor_ && folderExists(FilePath::below(anchor_, {})); }

std::optional<FilePath> GameOperation::file(std::string_view relative) const {
    if (!anchor_) return std::nullopt;
    const std::string key(relative);
    {
        // The mutex is not held while a path is resolved, so two threads may resolve the same key;
        // emplace then keeps the first result.
        const std::lock_guard guard(resolved_->mutex);
        if (const auto found = resolved_->paths.find(key); found != resolved_->paths.end()) return found->second;
    }
    FilePath path = resolveGamePath(anchor_, relative);
    // A component not there yet keeps the spelling asked for, and another may be made meanwhile.
    if (fileExists(path)) {
        const std::lock_guard guard(resolved_->mutex);
        resolved_->paths.emplace(key, path);
    }
    return path;
}

bool GameOperation::exists(std::string_view relative) const {
    const auto path = file(relative);
    return path && fileExists(*path);
}

FolderLock GameOperation::lock(FolderLock::Mode mode) const {
    return FolderLock(anchor_ ? FilePath::below(anchor_, {}) : FilePath(), mode);
}

FileWork::FileWork(const GameOperation& game, FolderLock::Mode mode) : game_(game), lock_(game.lock(mode)) {
    // Only work that may write is watched: a lock that keeps nobody out writes nothing.
    watched_ = game_.fileWorkWatcher() && held() && status();
    if (watched_) game_.fileWorkWatcher()->workStarted(*this);
}

FileWork::~FileWork() {
    // The members are destroyed after this body, so the watcher is told while the folder's lock is
    // still held.
    if (watched_) game_.fileWorkWatcher()->workEnded(*this);
}

IoResult FileWork::setAside(std::string_view relative) const {
    const auto path = file(relative);
    if (!path) return IoResult::fail(ENOENT);
    if (!fileExists(*path)) return {};
    if (watched_) return game_.fileWorkWatcher()->setAside(*this, relative, *path);
    return deleteFile(*path);
}

IoResult FileWork::setAsideAs(std::string_view relative, const FilePath& file) const {
    if (!fileExists(file)) return {};
    if (watched_) return game_.fileWorkWatcher()->setAside(*this, relative, file);
    return deleteFile(file);
}

IoResult FileWork::setAsideFile(const FilePath& file) const {
    if (!file.confined()) return deleteFile(file);
    // Turns the path back into a game path, so "Game/ClientZips.txt" becomes
    // "\Game\ClientZips.txt".
    std::string relative = "\\" + file.relative().string();
    for (char& c : relative)
        if (c == '/') c = '\\';
    return setAside(relative);
}

}  // namespace korvana
