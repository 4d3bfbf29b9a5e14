#pragma once
// platform/fs owns files, paths, folder locks, the one door for writes below the game folder and
// the operation object (GameOperation: the folder an operation started on, opened once, and its
// lock for file work). It never reads a file's format and never lets a path below the game folder
// lead out of it.
//
// Where a file is. A plain path is used as it stands. A path below an anchor folder (the game
// folder) is resolved below an open handle of that folder every time it is used: no read,
// write, creation, rename or deletion through it reaches outside the anchor, whatever links lie
// on the way. A link that stays inside may be followed; a step that would leave fails with EXDEV.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/fs/beneath.h"

namespace korvana {

namespace fs = std::filesystem;

// An anchor folder as an operation named it and, when it could be opened, one handle (O_PATH) of
// it: every path below it resolves from that handle, so a folder renamed and replaced by a link
// meanwhile leads no later step elsewhere. Without a handle each use opens the path afresh.
struct AnchorFolder {
    fs::path path;
    UniqueFd handle;
};

class FilePath {
public:
    FilePath() = default;
    // Every plain path is a FilePath, so the file functions take either.
    FilePath(fs::path plain);  // NOLINT(google-explicit-constructor)
    FilePath(const std::string& plain) : FilePath(fs::path(plain)) {}  // NOLINT(google-explicit-constructor)
    FilePath(const char* plain) : FilePath(fs::path(plain)) {}         // NOLINT(google-explicit-constructor)
    // relative: below anchor, without ".." (the caller checks outside input first).
    static FilePath below(fs::path anchor, const fs::path& relative);
    static FilePath below(std::shared_ptr<const AnchorFolder> anchor, const fs::path& relative);

    bool confined() const { return anchor_ != nullptr; }
    const fs::path& anchor() const;
    const std::shared_ptr<const AnchorFolder>& anchorFolder() const { return anchor_; }
    const fs::path& relative() const { return relative_; }
    // The path as text, for messages and for programs that open it themselves.
    fs::path full() const { return confined() ? anchor() / relative_ : relative_; }
    bool empty() const { return !confined() && relative_.empty(); }
    fs::path filename() const { return relative_.filename(); }
    FilePath parent() const;
    FilePath operator/(const fs::path& name) const;
    // Path-like spellings, so code that reads, shows or starts a file takes either.
    operator fs::path() const { return full(); }  // NOLINT(google-explicit-constructor)
    std::string string() const { return full().string(); }
    FilePath parent_path() const { return parent(); }

private:
    std::shared_ptr<const AnchorFolder> anchor_;
    fs::path relative_;
};

}  // namespace korvana
