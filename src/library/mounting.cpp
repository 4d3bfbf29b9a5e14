#include "library/mounting.h"

#include <cerrno>

#include "game/category_mount.h"
#include "game/resource_list.h"
#include "library/assigning.h"
#include "library/library_files.h"
#include "library/library_index.h"
#include "library/package_names.h"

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
bool removeEntry(WindowState& state, const FileWork& work, Notice& notice, std::string_view name) {
    if (auto result = removeIndexEntry(state, work, name); !result) {
        tellFailure(notice, kDeleteFailedPrefix, result);
        return false;
    }
    return true;
}

// The unmount of the selected row under the caller's file work; false after a failure message.
bool unmountSelected(WindowState& state, const FileWork& work, Notice& notice) {
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    const std::string name = rows.cell(row, kNameColumn);
    const auto stored = storedNameOf(state, work.game(), notice, name);
    if (!stored) return false;
    IoResult result = work.status();
    if (result) result = dropMountedCopy(state, work, *stored);
    if (result) result = LibraryIndex(state, work.game()).writeIndex(kStateSection, name, kStateInLibrary);
    if (!result) {
        tellFailure(notice, kUnmountFailedPrefix, result);
        return false;
    }
    tell(notice, kUnmountDoneText, NoticeIcon::Information);
    rows.setCell(row, kStateColumn, kStateInLibraryText);
    return true;
}

// Case A: the package leaves its category, which goes back to the game's default.
void deleteAssignedPackage(WindowState& state, const GameOperation& game, LibraryServices& services,
                           const AssignTarget& target) {
    NoticesAfterWork notice(services.notice);
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    const std::string name = rows.cell(row, kNameColumn);
    if (name.empty()) return;
    if (!checkUsableName(notice, name)) return;
    const FileWork work(game);
    // Files first: a failure leaves the row, and deleting again finishes the job.
    IoResult result = setPackageAside(work, kLibraryFolder, name);
    if (result) result = setPackageAside(work, target.pictureFolder, itemTextOf(name) + ".jpg");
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
    removeEntry(state, work, notice, name);
}

// Case B: a package of the library alone.
void deleteOwnPackage(WindowState& state, const GameOperation& game, LibraryServices& services) {
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    const std::string name = rows.cell(row, kNameColumn);
    if (name.empty()) return tell(services.notice, kNoMountItemText, NoticeIcon::Warning);
    if (!checkUsableName(services.notice, name)) return;
    const bool mounted = rows.cell(row, kStateColumn) != kStateInLibraryText;
    if (!ask(services.notice, mounted ? kMountedDeleteQuestion : kForceUnmountQuestion, NoticeIcon::Warning)) return;
    NoticesAfterWork notice(services.notice);
    const FileWork work(game);
    const LibraryIndex index(state, game);
    if (mounted) {
        if (!unmountSelected(state, work, notice)) return;
        IoResult result = index.writeIndex(kNoteTimeSection, name, "");
        if (result) result = setPackageAside(work, kLibraryFolder, name);
        if (!result) return tellFailure(notice, kDeleteFailedPrefix, result);
    } else {
        const auto stored = storedNameOf(state, game, notice, name);
        if (!stored) return;
        IoResult result = setPackageAside(work, kLibraryFolder, name);
        // An entry left behind goes; the copy in "\Game\Korvana\" stays.
        if (result && !stored->empty()) result = dropResourceEntry(state, work, entryOf(*stored));
        if (!result) return tellFailure(notice, kDeleteFailedPrefix, result);
        tell(notice, kUnmountDoneText, NoticeIcon::Information);
        if (auto r = index.writeIndex(kNoteTimeSection, name, ""); !r) return tellFailure(notice, kDeleteFailedPrefix, r);
    }
    removeEntry(state, work, notice, name);
}

}  // namespace

void mountLibraryPackage(WindowState& state, const GameOperation& game, LibraryServices& services) {
    Notice& asked = services.notice;
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    if (isAssigned(rows, row)) return tell(asked, kBelongsToCategoryText, NoticeIcon::Information);
    const std::string name = rows.cell(row, kNameColumn);
    if (name.empty()) return tell(asked, kNoMountItemText, NoticeIcon::Warning);
    if (!checkUsableName(asked, name)) return;
    auto stored = storedNameOf(state, game, asked, name);
    if (!stored) return;
    const LibraryIndex index(state, game);
    // Made before the lock: the conversion lets the window run other commands.
    if (stored->empty()) {
        *stored = makeStoredName(name, services.processPending);
        if (auto r = index.writeIndex(kStoredNameSection, name, *stored); !r)
            return tellFailure(asked, kMountFailedPrefix, r);
    }
    const auto folder = game.file(kMountedFolderPath);
    if (!folder) return tell(asked, std::string(kMountFailedPrefix) + kNoGameFolderText, NoticeIcon::Error);
    // The list and the index change under one hold of the game folder.
    NoticesAfterWork notice(asked);
    const FileWork work(game);
    IoResult result = work.status();
    if (result) result = makeFolders(*folder);
    if (result) result = copyPackage(libraryPackage(game, name), pathIn(game, kLibraryMountedFolder, *stored));
    if (result) result = addResourceEntry(state, work, entryOf(*stored));
    if (result) {
        result = index.writeIndex(kStateSection, name, kStateMounted);
        // Listed but not recorded would leave a mount that no command knows of.
        if (!result) dropResourceEntry(state, work, entryOf(*stored));
    }
    if (!result) return tellFailure(notice, kMountFailedPrefix, result);
    tell(notice, kMountDoneText + conflictNote(game, entryOf(*stored), libraryPackageNamer(state, game)),
         NoticeIcon::Information);
    rows.setCell(row, kStateColumn, kStateMountedText);
}

bool unmountLibraryPackage(WindowState& state, const GameOperation& game, LibraryServices& services) {
    Notice& asked = services.notice;
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    if (isAssigned(rows, row)) {
        tell(asked, kBelongsToCategoryText, NoticeIcon::Information);
        return false;
    }
    const std::string stateText = rows.cell(row, kStateColumn);
    if (stateText == kStateInLibraryText) {
        if (!ask(asked, kForceUnmountQuestion, NoticeIcon::Warning)) return false;
    } else if (stateText.empty()) {
        tell(asked, kNoUnmountItemText, NoticeIcon::Warning);
        return false;
    }
    NoticesAfterWork notice(asked);
    const FileWork work(game);
    return unmountSelected(state, work, notice);
}

void deleteLibraryPackage(WindowState& state, const GameOperation& game, LibraryServices& services) {
    const ListRows& rows = state.libraryList;
    if (const AssignTarget* target = assignTargetByLabel(rows.cell(rows.selectedRow(), kLabelColumn)))
        return deleteAssignedPackage(state, game, services, *target);
    deleteOwnPackage(state, game, services);
}

void refreshLibraryList(WindowState& state, const GameOperation& game) { loadLibraryList(state, game); }

}  // namespace korvana
