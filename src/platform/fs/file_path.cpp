#include "platform/fs/file_path.h"

namespace korvana {
namespace {

// "a/b/" and "a/b" name one folder; the last name is what the file functions act on.
fs::path withoutTrailingSeparator(fs::path path) {
    while (!path.empty() && path.filename().empty() && path != path.root_path()) path = path.parent_path();
    return path;
}

}  // namespace

FilePath::FilePath(fs::path plain) : relative_(withoutTrailingSeparator(std::move(plain))) {}

FilePath FilePath::below(fs::path anchor, const fs::path& relative) {
    FilePath path;
    path.anchor_ = withoutTrailingSeparator(std::move(anchor));
    if (path.anchor_.empty()) path.anchor_ = ".";
    path.relative_ = withoutTrailingSeparator(relative.relative_path());
    return path;
}

FilePath FilePath::parent() const {
    FilePath up = *this;
    up.relative_ = relative_.parent_path();
    // A plain name alone lies in the working folder.
    if (!confined() && up.relative_.empty() && !relative_.empty()) up.relative_ = ".";
    return up;
}

FilePath FilePath::operator/(const fs::path& name) const {
    FilePath down = *this;
    down.relative_ = withoutTrailingSeparator(relative_ / name);
    return down;
}

}  // namespace korvana
