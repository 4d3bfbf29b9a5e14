/*
 * Mounts, unmounts and deletes the package in the selected row, keeping the mounted copy, its line
 * in the resource list, the state in add.ini and the text in the row in step. The file steps are
 * chained through one IoResult, so a step runs only after the previous one succeeded, and the row
 * changes last. Deleting takes one of two paths by the row's category label, and for a mounted
 * package it goes through the unmount command first. Mounting and unmounting hold the game
 * folder's lock while they change files.
 */
#include "library/mounting.h"

#include <cerrno>

#include "game/game_root.h"
#include "game/mount_worker.h"
#include "game/resource_list.h"
#include "library/assigning.h"
#include "library/library_files.h"
#include "library/library_index.h"
#include "library/package_names.h"
#include "platform/fs/folder_lock.h"

namespace korvana {
namespace {

// Only an exact match with one of the six labels counts; an empty or unknown text in column 4
// makes it a package of the library alone.
bool isAssigned(const ListRows& rows, int row) { return assignTargetByLabel(rows.cell(row, kLabelColumn)) != nullptr; }

// Stored name "a.zip" gives the line "Korvana\a.zip". Adding and dropping a line both use this
// function, so that they agree on the text.
std::string entryOf(std::string_view storedName) { return "Korvana\\" + std::string(storedName); }

// The stored name of a listed package as the index holds it; empty is allowed (the caller
// decides), anything else must be a usable file name.
std::optional<std::string> storedNameOf(const WindowState& state, Notice& notice, const std::string& name) {
    // Callers build the path to copy to or delete from this value, so it is checked before any of
    // them sees it. A nullopt means the command must stop.
    std::string stored = LibraryIndex(state).readIndex(kStoredNameSection, name);
    if (!stored.empty() && !checkUsableName(notice, stored)) return std::nullopt;
    return stored;
}

// Deletes the mounted copy and takes its entry out of the list. A package without a stored
// name has neither: its entry would be the bare "Korvana\".
IoResult dropMountedCopy(WindowState& state, const std::string& stored) {
    // Success, not failure: the unmount command then still goes on to reset the state.
    if (stored.empty()) return {};
    // The file goes before its line. If it cannot be deleted, the line stays as well and the
    // unmount can be repeated.
    if (auto result = deletePackage(pathIn(state, kLibraryMountedFolder, stored)); !result) return result;
    return dropResourceEntry(state, entryOf(stored));
}

// Takes the package out of the order; false after a failure message.
bool removeEntry(WindowState& state, Notice& notice, std::string_view name) {
    // This rewrites the order and refreshes libraryList, so row numbers read earlier may no longer
    // fit. Callers therefore make it their last step.
    if (auto result = removeIndexEntry(state, name); !result) {
        tellFailure(notice, kDeleteFailedPrefix, result);
        return false;
    }
    return true;
}

// Case A: the package leaves its category, which goes back to the game's default.
void deleteAssignedPackage(WindowState& state, LibraryServices& services, const AssignTarget& target) {
    Notice& notice = services.notice;
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    const std::string name = rows.cell(row, kNameColumn);
    if (name.empty()) return;
    if (!checkUsableName(notice, name)) return;
    // Files first: a failure leaves the row, and deleting again finishes the job.
    IoResult result = deletePackage(libraryPackage(state, name));
    if (result) result = deletePackage(pathIn(state, target.pictureFolder, itemTextOf(name) + ".jpg"));
    const LibraryIndex index(state);
    if (result) result = index.writeIndex(kStateSection, name, kStateInLibrary);
    if (result) result = index.writeIndex(kNoteTimeSection, name, "");
    if (!result) return tellFailure(notice, kDeleteFailedPrefix, result);

    OptionList& list = state.*(target.list);
    // mountCategoryItem is given no category or item; it works from the state. So the view name is
    // switched for this one call and set back afterwards, and the item is chosen through the list
    // index. The default is the last option, because assigned packages are put at the top: with 7
    // options, index 6 is selected.
    state.currentCategory.set(std::string(target.viewName));
    list.setCurrentIndex(list.count() - 1);
    mountCategoryItem(state, notice, services.downloads);
    state.currentCategory.set(kLibraryCategory);
    // This too depends on the selected row, so it must run before removeEntry takes that row away.
    // If it fails, the entry stays in the library and the deletion can be repeated.
    if (!unassignFromCategory(state, notice)) return;
    removeEntry(state, notice, name);
}

// Case B: a package of the library alone.
void deleteOwnPackage(WindowState& state, LibraryServices& services) {
    Notice& notice = services.notice;
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    const std::string name = rows.cell(row, kNameColumn);
    if (name.empty()) return tell(notice, kNoMountItemText, NoticeIcon::Warning);
    if (!checkUsableName(notice, name)) return;
    const LibraryIndex index(state);
    // Every text except "未挂载" takes this branch, an empty one included; the unmount command then
    // refuses the empty one and nothing is deleted.
    if (rows.cell(row, kStateColumn) != kStateInLibraryText) {
        if (!ask(notice, kMountedDeleteQuestion, NoticeIcon::Warning)) return;
        // It works on the selected row itself and has already told the player why it stopped. The
        // package file is deleted only after a successful unmount, so a failed one does not cost
        // the package.
        if (!unmountLibraryPackage(state, services)) return;
        IoResult result = index.writeIndex(kNoteTimeSection, name, "");
        if (result) result = deletePackage(libraryPackage(state, name));
        if (!result) return tellFailure(notice, kDeleteFailedPrefix, result);
    } else {
        if (!ask(notice, kForceUnmountQuestion, NoticeIcon::Warning)) return;
        const auto stored = storedNameOf(state, notice, name);
        if (!stored) return;
        IoResult result = deletePackage(libraryPackage(state, name));
        // An entry left behind goes; the copy in "\Game\Korvana\" stays.
        if (result && !stored->empty()) result = dropResourceEntry(state, entryOf(*stored));
        if (!result) return tellFailure(notice, kDeleteFailedPrefix, result);
        tell(notice, kUnmountDoneText, NoticeIcon::Information);
        if (auto r = index.writeIndex(kNoteTimeSection, name, ""); !r) return tellFailure(notice, kDeleteFailedPrefix, r);
    }
    removeEntry(state, notice, name);
}

}  // namespace

void mountLibraryPackage(WindowState& state, LibraryServices& services) {
    Notice& notice = services.notice;
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    if (isAssigned(rows, row)) return tell(notice, kBelongsToCategoryText, NoticeIcon::Information);
    const std::string name = rows.cell(row, kNameColumn);
    if (name.empty()) return tell(notice, kNoMountItemText, NoticeIcon::Warning);
    if (!checkUsableName(notice, name)) return;
    auto stored = storedNameOf(state, notice, name);
    if (!stored) return;
    const LibraryIndex index(state);
    // The first mount creates the stored name; later mounts reuse it, so they write to the same
    // file. It is recorded before anything is copied, because unmounting can find the copy only
    // through the index.
    if (stored->empty()) {
        *stored = makeStoredName(name, services.processPending);
        if (auto r = index.writeIndex(kStoredNameSection, name, *stored); !r)
            return tellFailure(notice, kMountFailedPrefix, r);
    }
    const auto folder = gameFile(state, kMountedFolderPath);
    if (!folder) return tell(notice, std::string(kMountFailedPrefix) + kNoGameFolderText, NoticeIcon::Error);
    // The list and the index change under one hold of the game folder.
    const FolderLock lock(gameRoot(state));
    // A lock that was not obtained starts the chain as a failure: no file is touched and the
    // message shows the lock's error.
    IoResult result = lock.status();
    if (result) result = makeFolders(*folder);
    if (result) result = copyPackage(libraryPackage(state, name), pathIn(state, kLibraryMountedFolder, *stored));
    if (result) result = addResourceEntry(state, entryOf(*stored));
    if (result) {
        // Recorded only once the copy and its line exist. If the write fails, result keeps that
        // error for the message, whatever the rollback returns, and the copied file stays on disk.
        result = index.writeIndex(kStateSection, name, kStateMounted);
        // Listed but not recorded would leave a mount that no command knows of.
        if (!result) dropResourceEntry(state, entryOf(*stored));
    }
    if (!result) return tellFailure(notice, kMountFailedPrefix, result);
    // The namer reads the index afresh here, so it also knows a stored name created a moment ago.
    tell(notice, kMountDoneText + conflictNote(state, entryOf(*stored), libraryPackageNamer(state)),
         NoticeIcon::Information);
    rows.setCell(row, kStateColumn, kStateMountedText);
}

// True is returned only after the copy, the line and the state have all been dealt with.
// deleteOwnPackage deletes the package on that answer, so every refusal must return false.
bool unmountLibraryPackage(WindowState& state, LibraryServices& services) {
    Notice& notice = services.notice;
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    if (isAssigned(rows, row)) {
        tell(notice, kBelongsToCategoryText, NoticeIcon::Information);
        return false;
    }
    // A package shown as not mounted can still be unmounted after a question, which clears away a
    // leftover copy or line. An empty text means there is nothing to unmount; the other texts go
    // on without asking.
    const std::string stateText = rows.cell(row, kStateColumn);
    if (stateText == kStateInLibraryText) {
        if (!ask(notice, kForceUnmountQuestion, NoticeIcon::Warning)) return false;
    } else if (stateText.empty()) {
        tell(notice, kNoUnmountItemText, NoticeIcon::Warning);
        return false;
    }
    const std::string name = rows.cell(row, kNameColumn);
    const auto stored = storedNameOf(state, notice, name);
    if (!stored) return false;
    // Taken after the question above, so that nothing waits for the lock while the player decides.
    const FolderLock lock(gameRoot(state));
    IoResult result = lock.status();
    if (result) result = dropMountedCopy(state, *stored);
    if (result) result = LibraryIndex(state).writeIndex(kStateSection, name, kStateInLibrary);
    if (!result) {
        tellFailure(notice, kUnmountFailedPrefix, result);
        return false;
    }
    tell(notice, kUnmountDoneText, NoticeIcon::Information);
    rows.setCell(row, kStateColumn, kStateInLibraryText);
    return true;
}

void deleteLibraryPackage(WindowState& state, LibraryServices& services) {
    const ListRows& rows = state.libraryList;
    if (const AssignTarget* target = assignTargetByLabel(rows.cell(rows.selectedRow(), kLabelColumn)))
        return deleteAssignedPackage(state, services, *target);
    deleteOwnPackage(state, services);
}

void refreshLibraryList(WindowState& state) { loadLibraryList(state); }

}  // namespace korvana
