#include "library/replacing.h"

#include <vector>

#include "game/catalogue.h"
#include "game/mount_state.h"
#include "library/adding.h"
#include "library/library_files.h"
#include "library/library_index.h"
#include "library/mounting.h"

namespace korvana {
namespace {

bool isListedRow(const ListRows& rows, std::string_view name) {
    for (int row = 1; row <= rows.rowCount(); ++row)
        if (rows.cell(row, kNameColumn) == name) return true;
    return false;
}

// Every copy made of the library file that the game or a category reads: the mounted copy of a
// mounted package; for a package given to a category, its copy there and, while that category
// mounts it, the category's mounted file.
std::vector<GamePath> copiesOf(const WindowState& state, const GameOperation& game, std::string_view name) {
    const LibraryIndex index(state, game);
    std::vector<GamePath> copies;
    const std::string stored = index.readIndex(kStoredNameSection, name);
    if (index.readIndex(kStateSection, name) == kStateMounted && isUsableName(stored))
        copies.push_back(pathIn(game, kLibraryMountedFolder, stored));
    const AssignTarget* target = assignTargetByLabel(index.readIndex(kLabelSection, name));
    if (!target) return copies;
    copies.push_back(pathIn(game, target->packageFolder, name));
    const Category* category = categoryByName(target->viewName);
    if (category && !category->mountedFile.empty() &&
        mountedItemOf(readMountStateFile(game), category->entryKey) == itemTextOf(name))
        copies.push_back({game.file(category->mountedFile)});
    return copies;
}

// The replacement under the folder's lock; false after a failure message.
bool replaceUnderLock(WindowState& state, const FileWork& work, Notice& notice, std::string_view sourcePath,
                      std::string_view name) {
    const GameOperation& game = work.game();
    loadLibraryList(state, game);
    // Another process may have deleted it while the question was up.
    if (!isListedRow(state.libraryList, name)) {
        tell(notice, std::string(kReplaceFailedPrefix) + "美化包已不在美化包库中，请重新添加", NoticeIcon::Error);
        return false;
    }
    const GamePath library = libraryPackage(game, name);
    if (!library.path) {
        tell(notice, std::string(kReplaceFailedPrefix) + kNoGameFolderText, NoticeIcon::Error);
        return false;
    }
    std::optional<FilePath> replaced;
    IoResult result = work.status();
    if (result) result = copyFileKeepingOld(std::filesystem::path(std::string(sourcePath)), *library.path, replaced);
    if (!result) {
        tellFailure(notice, kReplaceFailedPrefix, result);
        return false;
    }
    for (const GamePath& copy : copiesOf(state, game, name))
        if (result) result = copyPackage(library, copy);
    // The old file goes whatever became of the copies: the library holds the new version, and a
    // copy left behind is what the folder check's repair copies again.
    if (replaced) setAsideReplacedPackage(work, name, *replaced);
    if (!result) {
        tell(notice, "美化包已替换，挂载的副本没有更新：" + ioErrorText(result), NoticeIcon::Error);
        return false;
    }
    tell(notice, kReplacedPrefix + std::string(name), NoticeIcon::Information);
    return true;
}

}  // namespace

bool replaceListedPackage(WindowState& state, const GameOperation& game, LibraryServices& services,
                          std::string_view sourcePath, std::string_view packageName) {
    if (!checkUsableName(services.notice, packageName)) return false;
    const GamePath library = libraryPackage(game, packageName);
    if (library.path && sameFileBytes(std::filesystem::path(std::string(sourcePath)), *library.path)) {
        tell(services.notice, kSamePackagePrefix + std::string(packageName), NoticeIcon::Information);
        return false;
    }
    // Named: of several files dropped at once, each asks in turn.
    if (!ask(services.notice, kReplaceQuestion + std::string("\r\n") + std::string(packageName), NoticeIcon::Question,
             kDuplicateTitle)) {
        services.notice.showNotice(kDuplicateText, NoticeIcon::Warning, NoticeButtons::Ok, kDuplicateTitle);
        return false;
    }
    NoticesAfterWork shownAfter(services.notice);
    const FileWork work(game);
    return replaceUnderLock(state, work, shownAfter, sourcePath, packageName);
}

IoResult setAsideReplacedPackage(const FileWork& work, std::string_view name, const FilePath& replaced) {
    return work.setAsideAs(std::string(kLibraryFolder) + std::string(name), replaced);
}

}  // namespace korvana
