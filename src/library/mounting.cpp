#include "library/mounting.h"

#include <cerrno>

#include "game/mount_worker.h"
#include "game/resource_list.h"
#include "library/assigning.h"
#include "library/library_files.h"
#include "library/library_index.h"
#include "library/package_names.h"

namespace korvana {
namespace {

bool isAssigned(const ListRows& rows, int row) { return assignTargetByLabel(rows.cell(row, kLabelColumn)) != nullptr; }

std::string entryOf(std::string_view storedName) { return "Korvana\\" + std::string(storedName); }

// The stored name of a listed package as the index holds it; empty is allowed (the caller
// decides), anything else must be a usable file name.
std::optional<std::string> storedNameOf(const WindowState& state, const GameOperation& game, Notice& notice,
                                        const std::string& name) {
    std::string stored = LibraryIndex(state, game).readIndex(kStoredNameSection, name);
    if (!stored.empty() && !checkUsableName(notice, stored)) return std::nullopt;
    return stored;
}

// Deletes the mounted copy and takes its entry out of the list. A package without a stored
// name has neither: its entry would be the bare "Korvana\".
IoResult dropMountedCopy(WindowState& state, const FileWork& work, const std::string& stored) {
    if (stored.empty()) return {};
    if (auto result = deletePackage(pathIn(work.game(), kLibraryMountedFolder, stored)); !result) return result;
    return dropResourceEntry(state, work, entryOf(stored));
}

// Takes the package out of the order; false after a failure message.
bool removeEntry(WindowState& state, const GameOperation& game, Notice& notice, std::string_view name) {
    const IoResult result = [&] {
        const FileWork work(game);
        return removeIndexEntry(state, work, name);
    }();
    if (!result) {
        tellFailure(notice, kDeleteFailedPrefix, result);
        return false;
    }
    return true;
}

// Case A: the package leaves its category, which goes back to the game's default.
void deleteAssignedPackage(WindowState& state, const GameOperation& game, LibraryServices& services,
                           const AssignTarget& target) {
    Notice& notice = services.notice;
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    const std::string name = rows.cell(row, kNameColumn);
    if (name.empty()) return;
    if (!checkUsableName(notice, name)) return;
    // Files first: a failure leaves the row, and deleting again finishes the job.
    IoResult result = deletePackage(libraryPackage(game, name));
    if (result) result = deletePackage(pathIn(game, target.pictureFolder, itemTextOf(name) + ".jpg"));
    const LibraryIndex index(state, game);
    if (result) result = index.writeIndex(kStateSection, name, kStateInLibrary);
    if (result) result = index.writeIndex(kNoteTimeSection, name, "");
    if (!result) return tellFailure(notice, kDeleteFailedPrefix, result);

    OptionList& list = state.*(target.list);
    state.currentCategory.set(std::string(target.viewName));
    list.setCurrentIndex(list.count() - 1);
    mountCategoryItem(state, game, notice, services.downloads);
    state.currentCategory.set(kLibraryCategory);
    if (!unassignFromCategory(state, game, notice)) return;
    removeEntry(state, game, notice, name);
}

// Case B: a package of the library alone.
void deleteOwnPackage(WindowState& state, const GameOperation& game, LibraryServices& services) {
    Notice& notice = services.notice;
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    const std::string name = rows.cell(row, kNameColumn);
    if (name.empty()) return tell(notice, kNoMountItemText, NoticeIcon::Warning);
    if (!checkUsableName(notice, name)) return;
    const LibraryIndex index(state, game);
    if (rows.cell(row, kStateColumn) != kStateInLibraryText) {
        if (!ask(notice, kMountedDeleteQuestion, NoticeIcon::Warning)) return;
        if (!unmountLibraryPackage(state, game, services)) return;
        IoResult result = index.writeIndex(kNoteTimeSection, name, "");
        if (result) result = deletePackage(libraryPackage(game, name));
        if (!result) return tellFailure(notice, kDeleteFailedPrefix, result);
    } else {
        if (!ask(notice, kForceUnmountQuestion, NoticeIcon::Warning)) return;
        const auto stored = storedNameOf(state, game, notice, name);
        if (!stored) return;
        const IoResult result = [&] {
            const FileWork work(game);
            IoResult deleted = deletePackage(libraryPackage(game, name));
            // An entry left behind goes; the copy in "\Game\Korvana\" stays.
            if (deleted && !stored->empty()) deleted = dropResourceEntry(state, work, entryOf(*stored));
            return deleted;
        }();
        if (!result) return tellFailure(notice, kDeleteFailedPrefix, result);
        tell(notice, kUnmountDoneText, NoticeIcon::Information);
        if (auto r = index.writeIndex(kNoteTimeSection, name, ""); !r) return tellFailure(notice, kDeleteFailedPrefix, r);
    }
    removeEntry(state, game, notice, name);
}

}  // namespace

void mountLibraryPackage(WindowState& state, const GameOperation& game, LibraryServices& services) {
    Notice& notice = services.notice;
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    if (isAssigned(rows, row)) return tell(notice, kBelongsToCategoryText, NoticeIcon::Information);
    const std::string name = rows.cell(row, kNameColumn);
    if (name.empty()) return tell(notice, kNoMountItemText, NoticeIcon::Warning);
    if (!checkUsableName(notice, name)) return;
    auto stored = storedNameOf(state, game, notice, name);
    if (!stored) return;
    const LibraryIndex index(state, game);
    if (stored->empty()) {
        *stored = makeStoredName(name, services.processPending);
        if (auto r = index.writeIndex(kStoredNameSection, name, *stored); !r)
            return tellFailure(notice, kMountFailedPrefix, r);
    }
    const auto folder = game.file(kMountedFolderPath);
    if (!folder) return tell(notice, std::string(kMountFailedPrefix) + kNoGameFolderText, NoticeIcon::Error);
    // The list and the index change under one hold of the game folder.
    const IoResult result = [&] {
        const FileWork work(game);
        IoResult done = work.status();
        if (done) done = makeFolders(*folder);
        if (done) done = copyPackage(libraryPackage(game, name), pathIn(game, kLibraryMountedFolder, *stored));
        if (done) done = addResourceEntry(state, work, entryOf(*stored));
        if (done) {
            done = index.writeIndex(kStateSection, name, kStateMounted);
            // Listed but not recorded would leave a mount that no command knows of.
            if (!done) dropResourceEntry(state, work, entryOf(*stored));
        }
        return done;
    }();
    if (!result) return tellFailure(notice, kMountFailedPrefix, result);
    tell(notice, kMountDoneText + conflictNote(game, entryOf(*stored), libraryPackageNamer(state, game)),
         NoticeIcon::Information);
    rows.setCell(row, kStateColumn, kStateMountedText);
}

bool unmountLibraryPackage(WindowState& state, const GameOperation& game, LibraryServices& services) {
    Notice& notice = services.notice;
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    if (isAssigned(rows, row)) {
        tell(notice, kBelongsToCategoryText, NoticeIcon::Information);
        return false;
    }
    const std::string stateText = rows.cell(row, kStateColumn);
    if (stateText == kStateInLibraryText) {
        if (!ask(notice, kForceUnmountQuestion, NoticeIcon::Warning)) return false;
    } else if (stateText.empty()) {
        tell(notice, kNoUnmountItemText, NoticeIcon::Warning);
        return false;
    }
    const std::string name = rows.cell(row, kNameColumn);
    const auto stored = storedNameOf(state, game, notice, name);
    if (!stored) return false;
    const IoResult result = [&] {
        const FileWork work(game);
        IoResult done = work.status();
        if (done) done = dropMountedCopy(state, work, *stored);
        if (done) done = LibraryIndex(state, game).writeIndex(kStateSection, name, kStateInLibrary);
        return done;
    }();
    if (!result) {
        tellFailure(notice, kUnmountFailedPrefix, result);
        return false;
    }
    tell(notice, kUnmountDoneText, NoticeIcon::Information);
    rows.setCell(row, kStateColumn, kStateInLibraryText);
    return true;
}

void deleteLibraryPackage(WindowState& state, const GameOperation& game, LibraryServices& services) {
    const ListRows& rows = state.libraryList;
    if (const AssignTarget* target = assignTargetByLabel(rows.cell(rows.selectedRow(), kLabelColumn)))
        return deleteAssignedPackage(state, game, services, *target);
    deleteOwnPackage(state, game, services);
}

void refreshLibraryList(WindowState& state, const GameOperation& game) { loadLibraryList(state, game); }

}  // namespace korvana
