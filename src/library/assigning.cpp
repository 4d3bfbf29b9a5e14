#include "library/assigning.h"

#include "library/adding.h"
#include "library/library_files.h"
#include "platform/fs/files.h"
#include "platform/picture/picture_check.h"

namespace korvana {

void assignToCategory(WindowState& state, const GameOperation& game, Notice& notice, const AssignTarget& target) {
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    if (rows.cell(row, kStateColumn) == kStateMountedText) {
        notice.showNotice(kAssignMountedText, NoticeIcon::Warning, NoticeButtons::Ok, kAssignMountedTitle);
        return;
    }
    const std::string name = rows.cell(row, kNameColumn);
    if (name.empty()) {
        notice.showNotice(kSelectOneText, NoticeIcon::Information, NoticeButtons::Ok, kNotSelectedTitle);
        return;
    }
    if (!rows.cell(row, kLabelColumn).empty()) {
        notice.showNotice(kAlreadyAssignedText, NoticeIcon::Information, NoticeButtons::Ok, kNotSelectedTitle);
        return;
    }
    if (!checkUsableName(notice, name)) return;
    NoticesAfterWork shownAfter(notice);
    const FileWork work(game);

    // The copy first: an item listed without its package would only ask for a download. A
    // failure after it takes the copy away again: the assignment is done whole or not at all.
    const GamePath copy = pathIn(game, target.packageFolder, name);
    if (auto result = copyPackage(libraryPackage(game, name), copy); !result)
        return tellFailure(shownAfter, kAddFailedPrefix, result);
    // The state and the category in one replacement of the index: the assignment is recorded
    // whole or not at all.
    rows.setCell(row, kLabelColumn, std::string(target.label));
    const IniEntry assigned{kStateSection, name, kStateAssigned};
    if (auto result = LibraryIndex(state, game).writeCategories({&assigned, 1}); !result) {
        rows.setCell(row, kLabelColumn, {});
        deletePackage(copy);
        return tellFailure(shownAfter, kAddFailedPrefix, result);
    }
    rows.setCell(row, kStateColumn, kStateAssignedText);
    (state.*(target.list)).insertTop(itemTextOf(name));
}

bool unassignFromCategory(WindowState& state, const GameOperation& game, Notice& notice) {
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    const std::string label = rows.cell(row, kLabelColumn);
    if (label.empty()) {
        tell(notice, kNotAssignedText, NoticeIcon::None);
        return false;
    }
    const std::string name = rows.cell(row, kNameColumn);
    const std::string previousState = rows.cell(row, kStateColumn);
    NoticesAfterWork shownAfter(notice);
    const FileWork work(game);
    const LibraryIndex index(state, game);
    const std::string previousCode = index.readIndex(kStateSection, name);
    rows.setCell(row, kLabelColumn, {});
    rows.setCell(row, kStateColumn, kStateInLibraryText);
    IoResult result = index.writeIndex(kStateSection, name, kStateInLibrary);
    if (result) result = index.writeIndex(kLabelSection, name, "");
    if (result) result = index.writeCategories();
    if (!result) {
        // Back as it was, so that the row and the index keep agreeing.
        rows.setCell(row, kLabelColumn, label);
        rows.setCell(row, kStateColumn, previousState);
        index.writeIndex(kStateSection, name, previousCode);
        index.writeIndex(kLabelSection, name, label);
        tellFailure(shownAfter, kUnmountFailedPrefix, result);
        return false;
    }
    tell(shownAfter, kUnassignedText, NoticeIcon::None);
    return true;
}

void addItemPicture(WindowState& state, const GameOperation& game, LibraryServices& services) {
    Notice& notice = services.notice;
    ListRows& rows = state.libraryList;
    const int row = rows.selectedRow();
    const AssignTarget* target = assignTargetByLabel(rows.cell(row, kLabelColumn));
    if (!target) return tell(notice, kNoCategoryText, NoticeIcon::Information);
    const std::string picture = services.files.chooseFile("添加美化项图片", kPictureFilter, {});
    if (picture.empty()) return;
    // Anything but a picture that decodes would be stored as the item's .jpg and show nothing; a
    // file that cannot be read is left to the copy, which says why.
    if (const auto bytes = readFile(FilePath(picture)); bytes && !isUsablePicture(*bytes))
        return tell(notice, "不是可用的 BMP、JPEG、PNG 或 GIF 图片：" + picture, NoticeIcon::Error);
    const std::string name = rows.cell(row, kNameColumn);
    if (!checkUsableName(notice, name)) return;
    const GamePath preview = pathIn(game, target->pictureFolder, itemTextOf(name) + ".jpg");
    NoticesAfterWork shownAfter(notice);
    const FileWork work(game);
    // The picture it replaces is the user's: kept for an undo, once there is one to put in its place.
    IoResult result;
    if (regularFileExists(FilePath(picture))) result = setPackageAside(work, target->pictureFolder, itemTextOf(name) + ".jpg");
    if (result) result = copyPackage({std::filesystem::path(picture)}, preview);
    if (!result) return tellFailure(shownAfter, kAddFailedPrefix, result);
    tell(shownAfter, kPictureAddedText, NoticeIcon::Information);
}

}  // namespace korvana
