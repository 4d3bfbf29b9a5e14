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
    auto folder = std::make_shared<AnchorFolder>();
    folder->path = withoutTrailingSeparator(std::move(anchor));
    if (folder->path.empty()) folder->path = ".";
    return below(std::move(folder), relative);
}

FilePath FilePath::below(std::shared_ptr<const AnchorFolder> anchor, const fs::path& relative) {
    FilePath path;
    path.anchor_ = std::move(anchor);
    path.relative_ = withoutTrailingSeparator(relative.relative_path());
    return path;
}

const fs::path& FilePath::anchor() const {
    static const fs::path none;
    return anchor_ ? anchor_->path : none;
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
