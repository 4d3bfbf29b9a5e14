/*
 * Takes the game folder back to where it stood before the last few operations, from the states and
 * kept files of their restore points. undoOperations opens the file work and shows the result,
 * while undoUnderLock runs the steps in order: INI texts and looks, the library's files, the
 * resource list, and last the mounted copies, which are made from the index and packages just put
 * back. A step that fails adds a line to notRestored and the following steps still run. Library
 * files that have to give way go through setAside, so a point taken for the undo can hold them.
 */
#include "library/undo.h"

#include <algorithm>

#include "game/catalogue.h"
#include "game/game_folder.h"
#include "game/category_mount.h"
#include "game/failure_text.h"
#include "game/mount_state.h"
#include "game/resource_list.h"
#include "library/library_index.h"
#include "library/looks.h"
#include "platform/fs/folder_listing.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

// The nullopt matters to putStateFile, which deletes a file the point did not hold.
std::optional<std::string> stateOf(const PointState& state, const std::string& name) {
    const auto found = state.find(name);
    return found == state.end() ? std::nullopt : std::optional<std::string>(found->second);
}

// The file as the point held it, or gone when the point held none.
IoResult putStateFile(const FileWork& work, std::string_view relative, const std::optional<std::string>& bytes) {
    const auto path = work.file(relative);
    if (!path) return IoResult::fail(ENOENT);
    if (!bytes) return deleteFile(*path);
    // Equal bytes are not written again, so an unchanged file is left untouched.
    if (const auto now = readFile(*path); now == bytes) return {};
    // The operation being undone may have removed the folder along with the file.
    if (auto r = makeFolders(path->parent()); !r) return r;
    return writeFileAtomic(*path, *bytes);
}

IoResult restoreLooks(const FileWork& work, const PointState& wanted) {
    const std::string folder = std::string(kLooksFolderPath) + "\\";
    const std::string_view prefix = kLookStatePrefix;
    // Looks made since the point go first, as the point has no key for them; a writer's
    // temporaries are passed over.
    for (const FolderEntry& entry : listFolder(*work.file(kLooksFolderPath)).value_or(std::vector<FolderEntry>{}))
        if (entry.regular && !isWriterTemporaryName(entry.name) && !wanted.count(std::string(prefix) + entry.name))
            if (auto r = deleteFile(*work.file(folder + entry.name)); !r) return r;
    // The state also holds the list and the INI texts; the prefix picks out the looks, and
    // "look/a" becomes the file "a" in the looks folder.
    for (const auto& [key, bytes] : wanted)
        if (key.starts_with(prefix))
            if (auto r = putStateFile(work, folder + key.substr(prefix.size()), bytes); !r) return r;
    return {};
}

// Blank lines and the program's own lines are left out, so neither counts as a change made by the
// game. What remains is compared exactly, in order and letter case.
std::vector<std::string> gameLines(std::string_view list) {
    std::vector<std::string> lines;
    forEachListLine(list, [&](std::string_view line) {
        if (!line.empty() && !isProgramListLine(line)) lines.emplace_back(line);
    });
    return lines;
}

// The list as the point held it when the game's lines are still those; otherwise the game's list
// as it stands with the program's lines of the point after it. Whether the game had changed it.
IoResult restoreList(const FileWork& work, const std::optional<std::string>& wanted, bool& changedByGame) {
    changedByGame = false;
    const auto path = work.file(kResourceListPath);
    const std::string now = readFile(*path).value_or(std::string());
    // A point that held no list leaves the present one alone, unlike putStateFile, which would
    // delete it.
    if (!wanted || now == *wanted) return {};
    // With game lines A and B on both sides, the point's text goes back whole, including the order
    // and spacing of the program's lines.
    if (gameLines(now) == gameLines(*wanted)) return writeFileAtomic(*path, *wanted);
    changedByGame = true;
    // Say the list now has game lines A and C and program line P, and the point had A, B and Q. P
    // is removed, A and C stay, and Q is appended: the result is A, C, Q.
    std::string text = removeLinesWhere(now, [](std::string_view line) { return isProgramListLine(line); });
    forEachListLine(*wanted, [&](std::string_view line) {
        if (isProgramListLine(line)) text += "\r\n" + std::string(line);
    });
    return writeFileAtomic(*path, squeezeBlankLineText(text));
}

const OwnedFile* findOwned(const std::map<std::string, const OwnedFile*>& files, std::string_view relative) {
    const auto found = files.find(asciiLowerCopy(relative));
    return found == files.end() ? nullptr : found->second;
}

bool isMountedCopy(std::string_view relative) {
    return startsWithIgnoringCase(relative, std::string(kMountedFolderPath) + "\\");
}

// The library's files as the point listed them: those made since are set aside, those deleted
// or replaced come back from the oldest undone point that kept them.
void restoreLibraryFiles(const FileWork& work, const RestorePointStore& history, const std::vector<RestorePoint>& undone,
                         const std::vector<OwnedFile>& wanted, std::vector<std::string>& notRestored) {
    // Every file the undone points tracked is looked at, so what they made goes again.
    std::vector<std::string> tracked = pathsOf(wanted);
    // Each undone point lists the library as it stood before its own operation, so a file made by
    // the first undone operation and orphaned by a later one is known only from the later listing.
    for (const RestorePoint& point : undone) {
        const PointState state = history.state(point);
        if (const auto listing = state.find(kLibraryFilesState); listing != state.end())
            for (std::string& path : pathsOf(parseOwnedFiles(listing->second))) tracked.push_back(std::move(path));
        for (const KeptFile& kept : point.kept) tracked.push_back(kept.relative);
    }
    // Taken once, before anything moves; both loops below judge by this listing.
    const std::vector<OwnedFile> now = libraryOwnedFiles(work.game(), tracked);
    const auto wantedByPath = byPath(wanted);
    const auto nowByPath = byPath(now);
    for (const OwnedFile& file : now) {
        if (findOwned(wantedByPath, file.relative)) continue;
        // A failure is noted and the loop goes on, so one locked file does not hold up the others.
        if (auto r = work.setAside(file.relative); !r) notRestored.push_back(failureReason(file.relative + " 无法移走", r));
    }
    for (const OwnedFile& file : wanted) {
        const OwnedFile* present = findOwned(nowByPath, file.relative);
        // The same device and inode mean the file was not replaced since the point.
        if (present && present->identity == file.identity) continue;
        // The points run from oldest to newest, so the first holder has the wanted version. If a
        // package was replaced in the first and third of three undone operations, the first point
        // kept the original and the third only the version in between.
        const auto holder = std::find_if(undone.begin(), undone.end(),
                                         [&](const RestorePoint& p) { return p.keptFile(file.relative) != nullptr; });
        if (holder == undone.end()) {
            // A mounted copy is copied again from its package below.
            if (!present && !isMountedCopy(file.relative)) notRestored.push_back(file.relative + "（没有保存）");
            continue;
        }
        const KeptFile& kept = *holder->keptFile(file.relative);
        const FilePath target = *work.file(file.relative);
        // Another file with the kept bytes (a copy an earlier undo put back) is that file.
        if (present && sameFileBytes(history.keptPath(*holder, kept), target)) continue;
        // The kept file is brought back only after the present one has been set aside; if that
        // fails, the present file stays in place.
        IoResult r = present ? work.setAside(file.relative) : IoResult::ok();
        if (r) r = history.bringBack(*holder, kept, target);
        if (!r) notRestored.push_back(failureReason(file.relative, r));
    }
}

// The copy it replaces is set aside: an undo of this undo puts it back.
IoResult copyWhenDifferent(const FileWork& work, const FilePath& from, const std::string& to) {
    const FilePath target = *work.file(to);
    if (sameFileBytes(from, target)) return {};
    // Nothing is copied unless the old copy could be set aside first.
    if (auto r = work.setAside(to); !r) return r;
    if (auto r = makeFolders(target.parent()); !r) return r;
    return copyFileAtomic(from, target);
}

// What the mounted copies need, as the state check's repair copies it: each mounted category's
// item, each mounted library package.
void recopyMounted(const WindowState& state, const FileWork& work, std::vector<std::string>& notRestored) {
    // Reads into.ini and the index as they are now, so both, and the packages, must be restored
    // before this runs.
    const GameOperation& game = work.game();
    const IniDocument mountState = readMountStateFile(game);
    for (const char* key : kCategoryKeys) {
        const std::string item = mountedItemOf(mountState, key);
        const Category* category = categoryByEntryKey(key);
        // A category needs the mounted flag "1", a named item and a known category; otherwise
        // there is nothing to copy.
        if (mountState.get(kMountSection, key) != "1" || item.empty() || !category) continue;
        const auto package = packageFileOf(game, *category, item);
        if (!package || !regularFileExists(*package)) {
            notRestored.push_back(std::string(key) + " 的“" + item + "”美化包不存在");
            continue;
        }
        if (auto r = copyWhenDifferent(work, *package, std::string(category->mountedFile)); !r)
            notRestored.push_back(failureReason(std::string(category->mountedFile), r));
    }
    const LibraryIndex index(state, game);
    // Entries are numbered from 1 in the order section. A mounted package "a.zip" with stored name
    // "x1.zip" is copied from the library folder under the first name to the mounted folder under
    // the second.
    for (int i = 1; i <= index.entryCount(); ++i) {
        const std::string name = index.readIndex(kOrderSection, std::to_string(i));
        const std::string stored = index.readIndex(kStoredNameSection, name);
        if (index.readIndex(kStateSection, name) != kStateMounted || stored.empty()) continue;
        const auto package = work.file(std::string(kLibraryFolderPath) + "\\" + name);
        if (!package || !regularFileExists(*package)) {
            notRestored.push_back("“" + name + "”的美化包不存在");
            continue;
        }
        if (auto r = copyWhenDifferent(work, *package, std::string(kMountedFolderPath) + "\\" + stored); !r)
            notRestored.push_back(failureReason(stored, r));
    }
}

}  // namespace

// Expects the caller to hold the file work. The early returns leave undone false and come before
// anything in the game folder is changed; after them the outcome is always undone, with failures
// listed in notRestored.
UndoOutcome undoUnderLock(WindowState& state, const FileWork& work, const RestorePointStore& history, std::size_t steps) {
    if (auto r = work.status(); !r) return {false, "撤销失败：" + failureReason("游戏文件夹", r), {}};
    const std::vector<RestorePoint> points = history.points();
    if (points.empty()) return {false, kNothingToUndoText, {}};
    if (steps == 0 || steps > points.size())
        return {false, "只有 " + std::to_string(points.size()) + " 个还原点，不能撤销 " + std::to_string(steps) + " 步", {}};
    // The newest points are at the end: with 5 points and 2 steps, undone holds the fourth and
    // fifth, and the fourth is the target because its state was taken before both operations.
    const std::vector<RestorePoint> undone(points.end() - static_cast<std::ptrdiff_t>(steps), points.end());
    const RestorePoint& target = undone.front();
    const std::string what = steps == 1 ? "撤销 " + target.operation
                                        : "撤销 " + std::to_string(steps) + " 步（到“" + target.operation + "”之前）";
    // The session's own name was chosen before the target was known; a work without such a watcher
    // is simply not renamed.
    if (auto* session = dynamic_cast<RestorePointSession*>(work.game().fileWorkWatcher())) session->rename(what);

    const PointState wanted = history.state(target);
    UndoOutcome outcome;
    // Collects the failure instead of returning, so the remaining parts are still restored.
    const auto failed = [&](const std::string& step, IoResult r) {
        outcome.notRestored.push_back(failureReason(step, r));
    };
    if (auto r = putStateFile(work, kLibraryIndexPath, stateOf(wanted, kLibraryIndexState)); !r) failed("add.ini", r);
    // into.ini also holds the player's update-check setting: where both the point and the folder
    // hold it, it stays as it is now (an operation that removed into.ini whole still comes back).
    const std::string updateCheck = readMountStateKey(work.game(), kUpdateCheckSection, kUpdateCheckKey);
    if (auto r = putStateFile(work, kMountStatePath, stateOf(wanted, kMountStateState)); !r) failed("into.ini", r);
    if (const std::string restored = readMountStateKey(work.game(), kUpdateCheckSection, kUpdateCheckKey);
        !updateCheck.empty() && !restored.empty() && restored != updateCheck)
        if (auto r = writeMountStateKey(work, kUpdateCheckSection, kUpdateCheckKey, updateCheck); !r) failed("into.ini", r);
    if (auto r = putStateFile(work, kUnfinishedLookPath, stateOf(wanted, kUnfinishedLookState)); !r) failed("方案", r);
    if (auto r = restoreLooks(work, wanted); !r) failed("方案", r);
    const std::vector<OwnedFile> files = parseOwnedFiles(stateOf(wanted, kLibraryFilesState).value_or(std::string()));
    // Must come before recopyMounted, which copies from the packages brought back here.
    restoreLibraryFiles(work, history, undone, files, outcome.notRestored);
    bool changedByGame = false;
    if (auto r = restoreList(work, stateOf(wanted, kListState), changedByGame); !r) failed("资源列表", r);
    recopyMounted(state, work, outcome.notRestored);

    // The window's state is loaded again because the files it was read from have just been
    // changed.
    loadMountState(state, work.game(), true);
    loadLibraryList(state, work.game());
    outcome.undone = true;
    outcome.text = "已" + what;
    if (changedByGame) outcome.text += "\r\n资源列表在此之后被游戏改动过：游戏的行保持原样，只恢复了本软件的行";
    if (!outcome.notRestored.empty()) outcome.text += "\r\n以下内容未能恢复：" + joined(outcome.notRestored, "、");
    return outcome;
}

void undoOperations(WindowState& state, const GameOperation& game, Notice& notice, std::size_t steps,
                    RestorePointBounds bounds) {
    if (!game.hasFolder()) return tell(notice, kNoGameFolderText, NoticeIcon::Warning);
    NoticesAfterWork shownAfter(notice);
    const RestorePointStore history = historyOf(game, bounds);
    UndoOutcome outcome;
    {
        // The inner block ends the file work before the notice is shown, so the folder is not held
        // while the player reads it.
        const FileWork work(game);
        outcome = undoUnderLock(state, work, history, steps);
    }
    // A warning stands for an undo that ran but left something unrestored; an error means that
    // nothing was undone.
    const NoticeIcon icon = !outcome.undone ? NoticeIcon::Error
                            : outcome.notRestored.empty() ? NoticeIcon::Information
                                                          : NoticeIcon::Warning;
    shownAfter.showNotice(outcome.text, icon, NoticeButtons::Ok, std::string(kUndoTitle));
}

std::string undoMenuText(const RestorePoint& last) { return std::string(kUndoTitle) + "：" + last.operation; }

}  // namespace korvana
