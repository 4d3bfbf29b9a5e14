/*
 * Places a tree of files and folders below one game folder, matching names without case against
 * what is there and against what it has made since. Each folder is a record in folders_, reached
 * by index, and is listed at most once. A caller locates a target, opens its slot, which makes the
 * missing folders, and reports the file as placed. The record of what was made lets removeMade
 * take it back.
 */
#include "platform/fs/game_tree_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/beneath.h"
#include "platform/fs/game_path.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

// The first count components as the entry spells them.
std::string spellingOf(const std::vector<std::string_view>& components, std::size_t count) {
    std::string spelling;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) spelling += '/';
        spelling += components[i];
    }
    return spelling;
}

}  // namespace

GameTreeWriter::GameTreeWriter(const FilePath& root) : root_(anchorFolderOf(root)) {
    if (root_) anchor_ = UniqueFd(openAnchor(FilePath::below(root_, {})));
    Folder top;
    // Index 0 is the game folder itself. The empty spelling maps to it, which ends the recursion
    // in folderOf, and its made flag ends the one in make.
    top.present = top.made = anchor_.valid();
    folders_.push_back(std::move(top));
    bySpelling_.emplace(std::string(), 0);
    byPath_.emplace(std::string(), 0);
}

int GameTreeWriter::openBelow(const fs::path& relative, int flags) const {
    // Failure is a negative errno value, not -1, so callers get the error back by negating the
    // handle.
    if (!anchor_.valid()) return -ENOENT;
    return openBeneath(anchor_.get(), relative, flags);
}

GameTreeWriter::Folder& GameTreeWriter::listed(std::size_t folder) {
    Folder& record = folders_[folder];
    if (record.listed) return record;
    // Set before anything can fail, so a folder that cannot be opened is not tried again and
    // simply has no names.
    record.listed = true;
    if (!record.present) return record;
    // A name that is not a folder, or a link leaving the game folder, has no names: writes
    // below it fail when its folder is opened.
    const UniqueFd handle(openBelow(record.relative, O_RDONLY | O_DIRECTORY));
    struct stat st {};
    if (!handle.valid() || ::fstat(handle.get(), &st) != 0) return record;
    record.identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    // Names are grouped by their lower-case form: "Img" and "IMG" in one folder become two
    // spellings under "img". This listing also removes stale temporaries on the way.
    for (std::string& name : listFolderRemovingStale(handle.get()).value_or(std::vector<std::string>{}))
        record.names[asciiLowerCopy(name)].push_back(std::move(name));
    return record;
}

// Gives the spelling to use and whether it exists. An exact match wins, then the first spelling
// listed; an unknown name comes back as asked for, with false.
std::pair<std::string, bool> GameTreeWriter::match(std::size_t folder, std::string_view name) {
    const Folder& record = listed(folder);
    const auto found = record.names.find(asciiLowerCopy(name));
    if (found == record.names.end()) return {std::string(name), false};
    for (const std::string& spelling : found->second)
        if (spelling == name) return {spelling, true};
    return {found->second.front(), true};
}

void GameTreeWriter::addName(std::size_t folder, const std::string& name) {
    std::vector<std::string>& spellings = folders_[folder].names[asciiLowerCopy(name)];
    for (const std::string& spelling : spellings)
        if (spelling == name) return;
    spellings.push_back(name);
}

// Finds the record of the first count components, resolving the parent first. With "Date" on disk,
// "date/img" goes from the top to the record of "Date" and looks for "img" among its names.
// Nothing is created on disk here.
std::size_t GameTreeWriter::folderOf(const std::vector<std::string_view>& components, std::size_t count) {
    std::string spelling = spellingOf(components, count);
    if (const auto found = bySpelling_.find(spelling); found != bySpelling_.end()) return found->second;
    const std::size_t parent = folderOf(components, count - 1);
    const auto [name, present] = match(parent, components[count - 1]);
    const fs::path relative = folders_[parent].relative / name;
    // Different spellings of one folder meet in a single record, since the key is the matched
    // path. The index stored is the one push_back is about to fill, so nothing may be added to
    // folders_ in between.
    auto [at, added] = byPath_.emplace(relative.native(), folders_.size());
    if (added) {
        Folder record;
        record.relative = relative;
        record.parent = parent;
        record.present = present;
        folders_.push_back(std::move(record));
    }
    // A folder not there yet is matched again next time: another spelling may make it first.
    if (folders_[at->second].present) bySpelling_.emplace(std::move(spelling), at->second);
    return at->second;
}

std::optional<TreeTarget> GameTreeWriter::locate(std::string_view relative) {
    const auto components = untrustedComponents(relative);
    if (!components || components->empty() || !anchor_.valid()) return std::nullopt;
    const std::size_t folder = folderOf(*components, components->size() - 1);
    // This also lists the folder, which fills the identity copied into the target below; it has to
    // come first.
    const std::string name = match(folder, components->back()).first;
    TreeTarget target;
    target.path = FilePath::below(root_, folders_[folder].relative / name);
    target.folderIdentity = folders_[folder].identity;
    target.folder = folder;
    return target;
}

IoResult GameTreeWriter::make(std::size_t folder) {
    if (folders_[folder].made) return {};
    if (folder == 0) return IoResult::fail(ENOENT);  // the game folder could not be opened
    const std::size_t parent = folders_[folder].parent;
    // Parents are made first, so madeFolders_ holds each folder after the one it lies in.
    if (auto r = make(parent); !r) return r;
    Folder& record = folders_[folder];
    if (!record.present) {
        const UniqueFd handle(openBelow(folders_[parent].relative, O_PATH | O_DIRECTORY));
        if (!handle.valid()) return IoResult::fail(-handle.get());
        const std::string name = record.relative.filename().string();
        // A folder that someone else made meanwhile (EEXIST) is used as it is, but not recorded as
        // made, so removeMade leaves it alone.
        if (::mkdirat(handle.get(), name.c_str(), 0777) == 0) {
            record.listed = true;  // a new folder holds nothing yet
            madeFolders_.push_back(folder);
        } else if (errno != EEXIST) {
            return IoResult::fail(errno);
        }
        record.present = true;
        // Later lookups in the parent now find this spelling: once "Img" is made, "IMG/b.txt" goes
        // into it too.
        addName(parent, name);
    }
    record.made = true;
    return {};
}

IoResult GameTreeWriter::makeFolders(std::string_view relative) {
    const auto components = untrustedComponents(relative);
    if (!components || !anchor_.valid()) return IoResult::fail(EINVAL);
    const std::size_t folder = folderOf(*components, components->size());
    if (auto r = make(folder); !r) return r;
    // make() takes a name that is present at its word, even if it is a file. Opening it as a
    // folder is what proves it is one.
    const UniqueFd handle(openBelow(folders_[folder].relative, O_PATH | O_DIRECTORY));
    if (!handle.valid()) return IoResult::fail(-handle.get() == ENOENT ? ENOTDIR : -handle.get());
    return {};
}

IoResult GameTreeWriter::openSlot(const TreeTarget& target, FileSlot& slot) {
    if (auto r = make(target.folder); !r) return r;
    // A folder that was there a moment ago and is gone says so: it was moved away meanwhile.
    const int handle = openBelow(folders_[target.folder].relative, O_PATH | O_DIRECTORY);
    if (handle < 0) return IoResult::fail(-handle);
    // The slot gets the folder's handle and a bare file name, so the caller's later steps stay in
    // this folder even if its path is renamed.
    slot.folder = UniqueFd(handle);
    slot.name = target.path.filename().string();
    return {};
}

void GameTreeWriter::placed(const TreeTarget& target, bool made) {
    std::string name = target.path.filename().string();
    addName(target.folder, name);
    // A file that replaced an existing one is passed with made false: its name is noted, but
    // removeMade will not delete it.
    if (made) madeFiles_.emplace_back(target.folder, std::move(name));
}

// Records the file as made only if the name now holds the very file that was written, compared by
// device and inode. A link at that name is compared as itself, not as its target.
void GameTreeWriter::placedIfItIs(const TreeTarget& target, const FileIdentity& written) {
    const UniqueFd handle(openBelow(folders_[target.folder].relative, O_PATH | O_DIRECTORY));
    const std::string name = target.path.filename().string();
    struct stat st {};
    if (!handle.valid() || ::fstatat(handle.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} == written)
        placed(target, true);
}

std::size_t GameTreeWriter::removeMade() {
    const auto removeIn = [this](std::size_t folder, const std::string& name, int flags) {
        const UniqueFd handle(openBelow(folders_[folder].relative, O_PATH | O_DIRECTORY));
        if (handle.valid()) ::unlinkat(handle.get(), name.c_str(), flags);
    };
    // Files go before folders, because AT_REMOVEDIR removes only an empty folder.
    for (const auto& [folder, name] : madeFiles_) removeIn(folder, name, 0);
    // Reverse order takes the inner folder first: "Date/Img" before "Date". A folder that has
    // gained other content stays.
    for (auto made = madeFolders_.rbegin(); made != madeFolders_.rend(); ++made)
        removeIn(folders_[*made].parent, folders_[*made].relative.filename().string(), AT_REMOVEDIR);
    // Counts the files recorded as made, whether or not each was still there to unlink.
    const std::size_t files = madeFiles_.size();
    madeFiles_.clear();
    madeFolders_.clear();
    return files;
}

}  // namespace korvana
