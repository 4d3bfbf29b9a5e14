#include "library/adding.h"

#include <cerrno>
#include <vector>

#include "game/package_problem.h"
#include "library/library_files.h"
#include "library/library_index.h"
#include "library/replacing.h"
#include "platform/archive/zip_extract.h"
#include "platform/text/codepage.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

bool isListed(const WindowState& state, const GameOperation& game, std::string_view name) {
    const LibraryIndex index(state, game);
    const int rows = state.libraryList.rowCount();
    for (int i = 1; i <= rows; ++i)
        if (index.readIndex(kOrderSection, std::to_string(i)) == name) return true;
    return false;
}

// A package keeps its stored name for good: only rows without one get one. An index edited by
// hand can hold such rows; mounting gives them one too, so a failure here is left to it.
void giveStoredNamesWhereMissing(WindowState& state, const GameOperation& game, const LibraryServices& services) {
    const LibraryIndex index(state, game);
    std::vector<std::string> names;
    for (int row = 1; row <= state.libraryList.rowCount(); ++row) names.push_back(state.libraryList.cell(row, kNameColumn));
    for (const std::string& name : names) {
        if (name.empty() || !index.readIndex(kStoredNameSection, name).empty()) continue;
        index.writeIndex(kStoredNameSection, name, makeStoredName(name, services.processPending));
    }
}

// Takes an add back: the entry goes, and a copy that replaced nothing is removed.
void undoAdd(WindowState& state, const FileWork& work, std::string_view name, const GamePath& copy, bool copyIsNew) {
    removeIndexEntry(state, work, name);
    if (copyIsNew) deletePackage(copy);
}

}  // namespace

std::string packageNameOf(std::string_view sourcePath) {
    const size_t cut = sourcePath.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? sourcePath : sourcePath.substr(cut + 1));
}

void addPackageFromDialog(WindowState& state, const GameOperation& game, LibraryServices& services) {
    const std::string source = services.files.chooseFile("添加", kZipFilter, {});
    if (source.empty()) return;
    const std::string name = packageNameOf(source);
    if (state.currentCategory.get() != kLibraryCategory) return;
    registerPackage(state, game, services, source, name);
}

void addDroppedFile(WindowState& state, const GameOperation& game, LibraryServices& services,
                    std::string_view sourcePath) {
    const std::string name = packageNameOf(sourcePath);
    if (asciiLowerCopy(name).find(".zip") == std::string::npos || state.currentCategory.get() != kLibraryCategory)
        return;
    registerPackage(state, game, services, sourcePath, name);
}

namespace {

// Names a package file may not take beside the others: the index, what looks like a temporary
// of ours (the sweep of a later write would take it), and names with control characters.
std::optional<std::string> reservedNameReason(std::string_view name) {
    if (equalsIgnoringCase(name, kLibraryIndexFileName)) return std::string("文件名与美化包库的索引 add.ini 相同");
    if (isWriterTemporaryName(name)) return std::string("文件名与本程序的临时文件相同");
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::string("文件名含有控制字符");
    return std::nullopt;
}

}  // namespace

std::optional<std::string> unaddableNameReason(std::string_view name) {
    if (!isUsableName(name)) return std::string(kInvalidNameText);
    if (auto reason = reservedNameReason(name)) return reason;
    if (!utf8ToGbkStrict(name)) return std::string("文件名含有无法保存到索引的字符");
    return std::nullopt;
}

bool addPackageUnderLock(WindowState& state, const FileWork& work, Notice& notice, std::string_view sourcePath,
                         std::string_view packageName, const std::string& storedName) {
    const GameOperation& game = work.game();
    loadLibraryList(state, game);
    if (isListed(state, game, packageName)) {
        notice.showNotice(kDuplicateText, NoticeIcon::Warning, NoticeButtons::Ok, kDuplicateTitle);
        return false;
    }
    if (!checkUsableName(notice, packageName)) return false;
    if (const auto reason = reservedNameReason(packageName)) {
        tell(notice, std::string(kAddFailedPrefix) + *reason, NoticeIcon::Error);
        return false;
    }
    if (!utf8ToGbkStrict(packageName)) {
        tell(notice, std::string(kAddFailedPrefix) + "文件名含有无法保存到索引的字符", NoticeIcon::Error);
        return false;
    }
    const auto folder = game.file(kLibraryFolderPath);
    if (!folder) {
        tell(notice, std::string(kAddFailedPrefix) + kNoGameFolderText, NoticeIcon::Error);
        return false;
    }
    const std::filesystem::path source(std::string{sourcePath});
    const GamePath copy = libraryPackage(game, packageName);
    const bool copyIsNew = copy.path && !fileExists(*copy.path);
    IoResult result = makeFolders(*folder);
    if (result) result = copyPackage({source}, copy);
    if (!result) {
        tellFailure(notice, kAddFailedPrefix, result);
        return false;
    }
    const LibraryIndex index(state, game);
    // The state first: an entry listed without it would end the list when it loads.
    result = index.writeIndex(kStateSection, packageName, kStateInLibrary);
    if (result) result = appendIndexEntry(state, work, packageName);
    if (result && !storedName.empty()) result = index.writeIndex(kStoredNameSection, packageName, storedName);
    if (!result) {
        undoAdd(state, work, packageName, copy, copyIsNew);
        tellFailure(notice, kAddFailedPrefix, result);
        return false;
    }
    return true;
}

bool registerPackage(WindowState& state, const GameOperation& game, LibraryServices& services,
                     std::string_view sourcePath, std::string_view packageName) {
    // Whatever its name says, the archive is read as a mount would read it, every entry
    // unpacked: what cannot be mounted is not added. A file that cannot be opened at all is
    // left to the copy, which says why. Read before the lock: a large package takes a while.
    if (const auto problem = packageProblemText(checkZipArchive(std::string(sourcePath)))) {
        tell(services.notice, std::string(kAddFailedPrefix) + *problem, NoticeIcon::Error);
        return false;
    }
    // A name the library lists is a replacement; its question comes before the lock.
    loadLibraryList(state, game);
    if (isListed(state, game, packageName)) return replaceListedPackage(state, game, services, sourcePath, packageName);
    // Made before the lock: the conversion lets the window run other commands.
    const std::string storedName = LibraryIndex(state, game).readIndex(kStoredNameSection, packageName).empty()
                                       ? makeStoredName(packageName, services.processPending)
                                       : std::string();
    {
        NoticesAfterWork shownAfter(services.notice);
        const FileWork work(game);
        if (!addPackageUnderLock(state, work, shownAfter, sourcePath, packageName, storedName)) return false;
    }
    giveStoredNamesWhereMissing(state, game, services);
    return true;
}

void stampNoteTime(WindowState& state, const GameOperation& game, Notice& notice) {
    ListRows& rows = state.libraryList;
    rows.setCell(rows.selectedRow(), kNoteTimeColumn, noteTimeText());
    NoticesAfterWork shownAfter(notice);
    const FileWork work(game);
    if (auto result = LibraryIndex(state, game).writeNoteTimes(); !result) tellFailure(shownAfter, "添加时间失败：", result);
}

}  // namespace korvana
