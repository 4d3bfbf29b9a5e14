/*
 * Captures the state of the game folder before an operation writes and again afterwards, and turns
 * the difference into one restore point with a one-line description. takeRestorePoints hangs a
 * RestorePointSession on the operation, so it has to run before the operation's file work starts.
 * The outermost workStarted captures the first state, setAside hands files to the point meanwhile,
 * and the outermost workEnded captures again and finishes or abandons the point. Library files
 * enter a state only as path and identity, whereas the resource list, INI texts and looks enter
 * with their bytes. The session guards its fields with a mutex.
 */
#include "library/restore_points.h"

#include <algorithm>
#include <map>

#include "game/category_mount.h"
#include "game/mount_state.h"
#include "game/package_contents.h"
#include "game/resource_list.h"
#include "library/library_index.h"
#include "library/looks.h"
#include "platform/fs/folder_listing.h"
#include "platform/text/codepage.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

constexpr std::size_t kChangesShown = 6;

// Tab and newline separate the fields and lines of the owned-file listing, so a name holding them
// could not be read back. The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as
// negative where char is signed.
bool hasControlBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The regular files of a folder that are nobody's temporaries and pass keep.
template <typename Keep>
std::vector<std::string> filesIn(const GameOperation& game, std::string_view folder, Keep&& keep) {
    std::vector<std::string> names;
    const auto path = game.file(folder);
    if (!path) return names;
    for (const FolderEntry& entry : listFolder(*path).value_or(std::vector<FolderEntry>{}))
        if (entry.regular && !isWriterTemporaryName(entry.name) && !hasControlBytes(entry.name) && keep(entry.name))
            names.push_back(entry.name);
    return names;
}

std::vector<std::string> programLines(std::string_view list) {
    std::vector<std::string> lines;
    forEachListLine(list, [&](std::string_view line) {
        if (isProgramListLine(line)) lines.emplace_back(line);
    });
    return lines;
}

// The keys of an INI text, "[section] key" → value, as bytes (GBK), for telling what changed:
// only what changed is decoded.
std::map<std::string, std::string> iniKeys(std::string_view bytes) {
    std::map<std::string, std::string> keys;
    std::string section;
    forEachListLine(bytes, [&](std::string_view line) {
        const std::string_view text = trimBlanks(line);
        if (text.starts_with('[') && text.ends_with(']')) {
            section = std::string(text.substr(1, text.size() - 2));
        } else if (const auto equals = text.find('='); equals != std::string_view::npos && !text.starts_with(';')) {
            // Only the key is trimmed: "k = 1" under [a] is stored as "[a] k" with the value " 1",
            // so a blank added after the equals sign shows up as a change. A key repeated in its
            // section keeps its first value.
            keys.emplace("[" + section + "] " + std::string(trimBlanks(text.substr(0, equals))),
                         std::string(text.substr(equals + 1)));
        }
    });
    return keys;
}

// Keeps a missing file (nullopt) apart from an empty one (an empty string), which the comparisons
// below depend on.
std::optional<std::string> stateOf(const PointState& state, const std::string& name) {
    const auto found = state.find(name);
    return found == state.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void describeIni(const std::string& file, const std::optional<std::string>& before, const std::optional<std::string>& after,
                 std::vector<std::string>& changes) {
    if (before == after) return;
    if (!after) return changes.push_back(file + " 已删除");
    const auto old = iniKeys(before.value_or(std::string()));
    const auto now = iniKeys(*after);
    const std::size_t shown = changes.size();
    // Text that is not valid GBK is shown as its raw bytes rather than dropped.
    const auto text = [](const std::string& gbk) { return gbkToUtf8Strict(gbk).value_or(gbk); };
    for (const auto& [key, value] : now)
        if (const auto found = old.find(key); found == old.end() || found->second != value)
            changes.push_back(file + " " + text(key + "=" + value));
    for (const auto& [key, value] : old)
        if (!now.count(key)) changes.push_back(file + " " + text(key) + " 已删除");
    // Reached when the bytes differ but the keys and values do not, for instance after an edit to
    // a comment line; the change still gets one entry.
    if (changes.size() == shown) changes.push_back(file + " 已改写");
}

void describeList(const std::optional<std::string>& before, const std::optional<std::string>& after,
                  std::vector<std::string>& changes) {
    if (before == after) return;
    const auto old = programLines(before.value_or(std::string()));
    const auto now = programLines(after.value_or(std::string()));
    const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
        // A line that differs only in letter case counts as the same line.
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return equalsIgnoringCase(l, line); });
    };
    const std::size_t shown = changes.size();
    for (const std::string& line : now)
        if (!has(old, line)) changes.push_back("资源列表 +" + line);
    for (const std::string& line : old)
        if (!has(now, line)) changes.push_back("资源列表 -" + line);
    // Covers a list whose bytes changed while the program's lines stayed the same set, as when
    // only the game's lines were edited.
    if (changes.size() == shown) changes.push_back("资源列表已改写");
}

void describeFiles(const PointState& before, const PointState& after, std::vector<std::string>& changes) {
    const auto old = parseOwnedFiles(stateOf(before, kLibraryFilesState).value_or(std::string()));
    const auto now = parseOwnedFiles(stateOf(after, kLibraryFilesState).value_or(std::string()));
    const auto oldByPath = byPath(old);
    const auto nowByPath = byPath(now);
    for (const OwnedFile& file : now) {
        // The same path with another device and inode, say "8:120" before and "8:131" now, counts
        // as replaced. A file rewritten in place keeps its identity and is not reported.
        const auto found = oldByPath.find(asciiLowerCopy(file.relative));
        if (found == oldByPath.end()) changes.push_back("+" + file.relative);
        else if (found->second->identity != file.identity) changes.push_back("换 " + file.relative);
    }
    for (const OwnedFile& file : old)
        if (!nowByPath.count(asciiLowerCopy(file.relative))) changes.push_back("-" + file.relative);
}

void describeLooks(const PointState& before, const PointState& after, std::vector<std::string>& changes) {
    // The union of both sides, so a look that exists only before or only after is reported too.
    std::set<std::string> names;
    for (const PointState* state : {&before, &after})
        for (const auto& [key, bytes] : *state)
            if (key.starts_with(kLookStatePrefix)) names.insert(key);
    for (const std::string& key : names) {
        const auto old = stateOf(before, key);
        const auto now = stateOf(after, key);
        const std::string name = key.substr(std::string_view(kLookStatePrefix).size());
        if (old == now) continue;
        changes.push_back(!old ? "方案 +" + name : !now ? "方案 -" + name : "方案 " + name + " 已改");
    }
}

}  // namespace

bool isProgramListLine(std::string_view line) { return startsWithIgnoringCase(line, kProgramEntryPrefix); }

bool isCategoryCopy(std::string_view relative) {
    return std::any_of(std::begin(kBuiltInEntries), std::end(kBuiltInEntries), [&](std::string_view entry) {
        return equalsIgnoringCase(std::string("\\Game\\") + std::string(entry), relative);
    });
}

// Finds copies by name instead of scanning category folders whole: a file in such a folder is
// listed only if a package in the library folder has that name or alsoTracked gives its path.
// Other files there are left out.
std::vector<OwnedFile> libraryOwnedFiles(const GameOperation& game, const std::vector<std::string>& alsoTracked) {
    // Each folder is listed once, with what stands at every name: a large library costs no
    // look-up per package.
    std::map<std::string, std::map<std::string, RegularFile>> listed;
    // The first request for a folder lists it and later ones get the same map; a folder that
    // cannot be resolved or listed stays as an empty map and is not tried again. Keys are lower
    // case while the file keeps its spelling. References stay valid because adding to a std::map
    // does not move its elements.
    const auto folderFiles = [&](std::string_view folder) -> const std::map<std::string, RegularFile>& {
        auto [it, added] = listed.try_emplace(asciiLowerCopy(folder));
        const auto path = added ? game.file(folder) : std::nullopt;
        if (path)
            for (RegularFile& file : listRegularFiles(*path).value_or(std::vector<RegularFile>{}))
                if (!isWriterTemporaryName(file.name) && !hasControlBytes(file.name))
                    it->second.emplace(asciiLowerCopy(file.name), std::move(file));
        return it->second;
    };
    std::vector<OwnedFile> files;
    std::set<std::string> seen;
    // folder ends without a backslash.
    const auto add = [&](std::string_view folder, const RegularFile& file) {
        const std::string relative = std::string(folder) + "\\" + file.name;
        // A path can be reached twice, for example through the mounted folder and again through
        // alsoTracked; it is listed once.
        if (!seen.insert(asciiLowerCopy(relative)).second) return;
        files.push_back({relative, std::to_string(file.identity.device) + ":" + std::to_string(file.identity.inode)});
    };
    const auto addNamed = [&](std::string_view folder, const std::string& name) {
        const auto& there = folderFiles(folder);
        if (const auto found = there.find(asciiLowerCopy(name)); found != there.end()) add(folder, found->second);
    };
    std::set<std::string> names;
    for (const auto& [lower, file] : folderFiles(kLibraryFolderPath)) {
        // The index lies among the packages but is none, so its name must not be searched for in
        // the category folders. captureFolderState keeps its bytes as a separate state.
        if (equalsIgnoringCase(file.name, kLibraryIndexFileName)) continue;
        add(kLibraryFolderPath, file);
        names.insert(file.name);
    }
    for (const auto& [lower, file] : folderFiles(kMountedFolderPath)) add(kMountedFolderPath, file);
    for (const std::string& relative : alsoTracked)
        if (const std::size_t cut = relative.rfind('\\'); cut != std::string::npos && cut > 0)
            addNamed(std::string_view(relative).substr(0, cut), relative.substr(cut + 1));
    for (const AssignTarget& target : assignTargets()) {
        // The target's folders end in a backslash, which is dropped because add puts its own
        // between folder and name.
        const std::string_view packages = target.packageFolder.substr(0, target.packageFolder.size() - 1);
        const std::string_view pictures = target.pictureFolder.substr(0, target.pictureFolder.size() - 1);
        for (const std::string& name : names) {
            addNamed(packages, name);
            addNamed(pictures, itemTextOf(name) + ".jpg");
        }
    }
    // A fixed order makes equal folders give equal listings whatever order alsoTracked had;
    // workEnded compares the listings as text.
    std::sort(files.begin(), files.end(), [](const OwnedFile& a, const OwnedFile& b) { return a.relative < b.relative; });
    return files;
}

// Reads back the "path, tab, identity" lines that captureFolderState writes; a line without a tab
// is skipped.
std::vector<OwnedFile> parseOwnedFiles(std::string_view listing) {
    std::vector<OwnedFile> files;
    for (const std::string_view line : splitLines(listing)) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string_view::npos) files.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
    }
    return files;
}

// The map points into the given vector, which must outlive it and must not grow or be reordered
// meanwhile. Of two paths that differ only in case, the first is kept.
std::map<std::string, const OwnedFile*> byPath(const std::vector<OwnedFile>& files) {
    std::map<std::string, const OwnedFile*> found;
    for (const OwnedFile& file : files) found.emplace(asciiLowerCopy(file.relative), &file);
    return found;
}

std::vector<std::string> pathsOf(const std::vector<OwnedFile>& files) {
    std::vector<std::string> paths;
    for (const OwnedFile& file : files) paths.push_back(file.relative);
    return paths;
}

IoResult setLibraryFilesAside(const FileWork& work, bool keepLibraryFolder) {
    const std::string library = std::string(kLibraryFolderPath) + "\\";
    for (const OwnedFile& file : libraryOwnedFiles(work.game())) {
        if (!startsWithIgnoringCase(file.relative, "\\Date\\")) continue;
        if (keepLibraryFolder && startsWithIgnoringCase(file.relative, library)) continue;
        // The first failure ends the walk; files handled before it stay set aside.
        if (auto r = work.setAside(file.relative); !r) return r;
    }
    return {};
}

PointState captureFolderState(const GameOperation& game, const std::vector<std::string>& alsoTracked) {
    PointState state;
    // A file that is not there gets no key, which putStateFile in an undo reads as "delete it". An
    // empty file gets a key with an empty value and comes back empty.
    const auto put = [&](const std::string& name, const std::string& relative) {
        const auto path = game.file(relative);
        if (!path || !regularFileExists(*path)) return;
        if (auto bytes = readFile(*path)) state.emplace(name, std::move(*bytes));
    };
    put(kListState, kResourceListPath);
    put(kMountStateState, kMountStatePath);
    put(kLibraryIndexState, kLibraryIndexPath);
    put(kUnfinishedLookState, kUnfinishedLookPath);
    for (const std::string& name : filesIn(game, kLooksFolderPath, [](const std::string&) { return true; }))
        put(kLookStatePrefix + name, std::string(kLooksFolderPath) + "\\" + name);
    std::string listing;
    for (const OwnedFile& file : libraryOwnedFiles(game, alsoTracked)) listing += file.relative + "\t" + file.identity + "\n";
    // Present even when the library has no files, so an empty listing is recorded as such.
    state.emplace(kLibraryFilesState, std::move(listing));
    return state;
}

std::string describeChanges(const PointState& before, const PointState& after, const std::vector<KeptFile>& kept) {
    std::vector<std::string> changes;
    describeList(stateOf(before, kListState), stateOf(after, kListState), changes);
    describeIni("into.ini", stateOf(before, kMountStateState), stateOf(after, kMountStateState), changes);
    describeIni("add.ini", stateOf(before, kLibraryIndexState), stateOf(after, kLibraryIndexState), changes);
    describeLooks(before, after, changes);
    describeFiles(before, after, changes);
    std::string text;
    for (std::size_t i = 0; i < changes.size() && i < kChangesShown; ++i) text += (i ? "；" : "") + changes[i];
    // The number is the total, not the remainder: with 8 changes the text shows the first 6 and
    // ends in "等 8 项".
    if (changes.size() > kChangesShown) text += " 等 " + std::to_string(changes.size()) + " 项";
    if (!kept.empty()) text += "（保存了 " + std::to_string(kept.size()) + " 个文件）";
    return text;
}

// Sets only the session's name; workEnded copies it into the point, so the call has to come before
// the outermost work ends.
void RestorePointSession::rename(std::string operation) {
    const std::lock_guard guard(mutex_);
    operation_ = std::move(operation);
}

void RestorePointSession::workStarted(const FileWork& work) {
    const std::lock_guard guard(mutex_);
    // Nested work only raises the depth. A later work of the same operation finds point_ still set
    // and keeps it, so the point shows the folder as it was before the first of them.
    if (depth_++ > 0 || point_) return;
    // What the last point tracked stays tracked while it is there.
    std::vector<std::string> tracked;
    if (const std::vector<RestorePoint> points = store_.points(); !points.empty()) {
        const PointState last = store_.state(points.back());
        if (const auto listing = last.find(kLibraryFilesState); listing != last.end())
            tracked = pathsOf(parseOwnedFiles(listing->second));
    }
    // Captured before begin and before the work writes anything; before_ is also what workEnded
    // compares with.
    before_ = captureFolderState(work.game(), tracked);
    point_ = store_.begin(operation_, before_);
}

void RestorePointSession::workEnded(const FileWork& work) {
    const std::lock_guard guard(mutex_);
    if (--depth_ > 0 || !point_) return;
    // The paths listed before are looked at again. Otherwise, once a package is deleted, its copy
    // in a category folder would no longer be searched for and would be described as deleted while
    // it is still there.
    const PointState after = captureFolderState(work.game(), pathsOf(parseOwnedFiles(before_[kLibraryFilesState])));
    // Both conditions are needed: a point that took in files is finished even if the two states
    // are equal.
    if (after == before_ && point_->kept.empty()) {
        store_.abandon(*point_);
        // Clearing the point lets a later work of this operation take a new one.
        point_.reset();
        return;
    }
    point_->operation = operation_;
    // point_ stays set after this, so further work in the operation ends by finishing the same
    // point again, described against the first before_.
    store_.finish(*point_, describeChanges(before_, after, point_->kept));
}

IoResult RestorePointSession::setAside(const FileWork&, std::string_view relative, const FilePath& file) {
    const std::lock_guard guard(mutex_);
    // Without a point there is nowhere to keep the file, so setting it aside becomes a plain
    // deletion.
    if (!point_) return deleteFile(file);
    return store_.keep(*point_, relative, file);
}

RestorePointStore historyOf(const GameOperation& game, RestorePointBounds bounds) {
    return RestorePointStore(RestorePointStore::folderFor(game.root()), bounds);
}

void takeRestorePoints(GameOperation& game, std::string operation, RestorePointBounds bounds) {
    // An operation without a name gets no watcher and so leaves no point.
    if (!game.hasFolder() || operation.empty()) return;
    RestorePointStore store = historyOf(game, bounds);
    // Without a home for the program's state there is nowhere to keep points.
    if (!store.folder().is_absolute()) return;
    game.watchFileWork(std::make_shared<RestorePointSession>(std::move(store), std::move(operation)));
}

}  // namespace korvana
