#pragma once
// One operation on the game folder (a click's handler, a command, a worker's job): the folder's
// text as it stood when the operation started, and one handle of the folder opened then. Every
// game path of the operation resolves below that handle, so an edit of the folder field, or the
// folder renamed and replaced meanwhile, sends no later step elsewhere. The folder lock is taken
// for file work only: no question and no notice while it is held.
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>

#include "platform/fs/file_path.h"
#include "platform/fs/folder_lock.h"

namespace korvana {

class FileWork;

// Told when an operation's file work starts and ends (under the folder's lock, outermost stretch
// of a thread only when they nest), and given the user's files the work deletes or replaces: how
// an operation's restore point is taken without every step knowing of it.
class FileWorkWatcher {
public:
    virtual ~FileWorkWatcher() = default;
    virtual void workStarted(const FileWork& work) = 0;
    virtual void workEnded(const FileWork& work) = 0;
    // Takes file (a game path, relative its spelling below the folder) out of the folder, into
    // the restore point where it can.
    virtual IoResult setAside(const FileWork& work, std::string_view relative, const FilePath& file) = 0;
};

class GameOperation {
public:
    GameOperation() = default;  // no game folder: no path, nothing read or written
    // root: the folder's text; empty means no game folder.
    explicit GameOperation(std::string root);

    bool hasFolder() const { return anchor_ != nullptr; }
    const std::string& root() const { return root_; }
    // Whether the folder itself is there (a folder, links followed).
    bool folderPresent() const;
    // root followed by a relative game path ("\Game\ClientZips.txt"); nullopt without a folder.
    // A path whose every component was found is resolved once per operation.
    std::optional<FilePath> file(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    // The folder's lock; FileWork below is how an operation holds it.
    FolderLock lock(FolderLock::Mode mode = FolderLock::Wait) const;
    // The watcher of this operation's file work (its copies share it); none by default.
    void watchFileWork(std::shared_ptr<FileWorkWatcher> watcher) { watcher_ = std::move(watcher); }
    FileWorkWatcher* fileWorkWatcher() const { return watcher_.get(); }

private:
    struct Resolved {
        std::mutex mutex;
        std::unordered_map<std::string, FilePath> paths;  // by the relative path as asked for
    };
    std::string root_;
    std::shared_ptr<const AnchorFolder> anchor_;
    std::shared_ptr<Resolved> resolved_;
    std::shared_ptr<FileWorkWatcher> watcher_;
};

// One stretch of an operation's file work, under the folder's lock: the functions that change the
// folder's files take it, so none of them runs without the lock. It lives for the file work
// alone: questions come before it, notices after it.
class FileWork {
public:
    explicit FileWork(const GameOperation& game, FolderLock::Mode mode = FolderLock::Wait);
    ~FileWork();
    FileWork(const FileWork&) = delete;
    FileWork& operator=(const FileWork&) = delete;

    const GameOperation& game() const { return game_; }
    std::optional<FilePath> file(std::string_view relative) const { return game_.file(relative); }
    bool held() const { return lock_.held(); }
    // Fails with kFolderNotLockable when other processes are not kept out.
    IoResult status() const { return lock_.status(); }
    // Deletes a user's file (relative: its game path), kept in the operation's restore point
    // when the operation takes one. A missing file is success.
    IoResult setAside(std::string_view relative) const;
    // The same for a path below the game folder; another path is only deleted.
    IoResult setAsideFile(const FilePath& file) const;
    // Takes file (a temporary the work made) out of the folder as the earlier version of the
    // game path relative.
    IoResult setAsideAs(std::string_view relative, const FilePath& file) const;

private:
    GameOperation game_;
    FolderLock lock_;
    bool watched_ = false;
};

}  // namespace korvana
