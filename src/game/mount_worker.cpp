/*
 * Applies the current item of the open category. mountCategoryItem picks the path: a list
 * category's package is copied into the mounted folder and entered in the resource list, another
 * kind's package is unpacked over the game folder, and a missing package leads to a restore, a
 * hint or a download question. Mounting and restoring a list category both go through
 * applyCategoryEntry, which changes the entry field, the resource list and into.ini in that order
 * and undoes the earlier steps when a later one fails.
 */
#include "game/mount_worker.h"

#include <cerrno>
#include <string>

#include "game/failure_text.h"
#include "game/game_root.h"
#include "game/mount_state.h"
#include "game/resource_list.h"
#include "platform/files.h"
#include "platform/zip_extract.h"

namespace korvana {
namespace {

// Limits the names in the notice; the number shown beside them still counts all skipped paths.
constexpr std::size_t kSkippedNamesShown = 5;

void tellFailure(Notice& notice, const std::string& reason) {
    tell(notice, kMountFailedPrefix + reason, NoticeIcon::Error);
}

// Sets the category's entry and its [挂载] value, listing or unlisting it. On failure the entry
// field goes back to its old value and the list is rebuilt from it, so the list, into.ini and
// the field keep agreeing; returns the reason.
std::optional<std::string> applyCategoryEntry(WindowState& state, const Category& category, const std::string& entry,
                                              const char* mountValue) {
    // Dereferenced unchecked, so the category must have an entry field; both callers pass List
    // categories.
    TextField& field = *entryField(state, category);
    const std::string previous = field.get();
    // The field has to change first, because rebuildResourceList takes the entries from the state.
    field.set(entry);
    if (auto r = rebuildResourceList(state); !r) {
        field.set(previous);
        return failureReason("无法写入资源列表", r);
    }
    if (auto r = writeMountState(state, category.entryKey, mountValue); !r) {
        field.set(previous);
        // The list already carries the new entry at this point, so putting back the field alone
        // would leave the two apart. The reason returned is still the into.ini failure.
        rebuildResourceList(state);
        return failureReason("无法写入 into.ini", r);
    }
    return std::nullopt;
}

// Makes "\Game\Korvana" when it is missing; only below an existing "Game" folder, so that a
// wrong game path grows no folders.
IoResult makeMountedFolder(const WindowState& state) {
    // Both paths are dereferenced unchecked: the caller must have made sure that a game folder is
    // set, as mountCategoryItem does.
    if (!folderExists(*gameFile(state, "\\Game"))) return IoResult::fail(ENOENT);
    return makeFolders(*gameFile(state, kMountedFolderPath));
}

void mountListItem(WindowState& state, Notice& notice, const Category& category, const std::filesystem::path& package,
                   IoResult mountedFolder) {
    // The folder was tried before the category was known; its failure matters here because the
    // copy goes into it.
    if (!mountedFolder) return tellFailure(notice, failureReason("无法创建文件夹 Game\\Korvana", mountedFolder));
    const auto mounted = gameFile(state, category.mountedFile);
    // Copying comes before the entry, so a failed copy leaves the list and into.ini as they were.
    if (auto r = copyFileAtomic(package, *mounted); !r) return tellFailure(notice, failureReason("无法复制美化包", r));
    if (auto reason = applyCategoryEntry(state, category, categoryEntryText(category.entryKey), "1"))
        return tellFailure(notice, *reason);
    tell(notice, kMountDoneText, NoticeIcon::Information);
}

std::string skippedNote(const std::vector<std::string>& skipped) {
    if (skipped.empty()) return {};
    std::string names;
    // With seven skipped paths this joins the first five with "、", the next line adds " 等", and
    // the count reads 7.
    for (std::size_t i = 0; i < skipped.size() && i < kSkippedNamesShown; ++i) names += (i ? "、" : "") + skipped[i];
    if (skipped.size() > kSkippedNamesShown) names += " 等";
    return "\r\n已跳过 " + std::to_string(skipped.size()) + " 个不安全的路径：" + names;
}

void extractItem(WindowState& state, Notice& notice, const Category& category, const std::filesystem::path& package) {
    if (category.name == "大厅修改") {
        if (const auto swf = gameFile(state, kLobbySwfPath); fileExists(*swf)) {
            // A lobby file that cannot be deleted ends the work before anything is unpacked.
            if (auto r = deleteFile(*swf); !r) return tellFailure(notice, failureReason("无法删除大厅文件", r));
        }
    }
    const ZipExtraction result = extractZipInto(package, gameRoot(state));
    const std::string note = skippedNote(result.skipped);
    // Skipped paths do not make the extraction a failure, but they turn the icon into a warning.
    if (result.outcome == ExtractOutcome::Done)
        return tell(notice, kMountDoneText + note, note.empty() ? NoticeIcon::Information : NoticeIcon::Warning);
    if (result.outcome == ExtractOutcome::NotAZip)
        return tellFailure(notice, "美化包不是有效的 ZIP 文件，未解压任何文件");
    // Stays empty when the extraction names no place where it stopped; the messages below then use
    // a general wording.
    const std::string at = result.stoppedAt.empty() ? std::string() : "“" + result.stoppedAt + "”";
    const std::string reason =
        result.outcome == ExtractOutcome::Damaged
            ? (at.empty() ? "美化包已损坏，无法读取" : "美化包已损坏，解压在" + at + "处中断")
            : failureReason("无法写入" + (at.empty() ? std::string("游戏文件夹") : at), result.error);
    // The number of files written tells the player that the game folder may already be partly
    // changed.
    tellFailure(notice, reason + "（已解压 " + std::to_string(result.filesWritten) + " 个文件）" + note);
}

void askForDownload(WindowState& state, Notice& notice, DownloadRequester& downloads, const Category& category,
                    const std::string& item) {
    if (!ask(notice, kDownloadQuestionText, NoticeIcon::Information)) return;
    const std::string key = downloadKeyFor(category, item);
    // Both labels are set before the request, which receives nothing but the state and so must
    // find the key there.
    state.下载1.set(key);
    state.下载2.set(key);
    downloads.requestPackageDownload(state);
}

}  // namespace

void restoreCategoryDefault(WindowState& state, Notice& notice, const Category& category) {
    // Checked before the folder, so other kinds return without a notice.
    if (category.kind != CategoryKind::List) return;
    if (gameRoot(state).empty()) return tell(notice, kNoGameFolderText, NoticeIcon::Warning);
    if (auto reason = applyCategoryEntry(state, category, std::string(), "0")) return tellFailure(notice, *reason);
    tell(notice, kMountDoneText, NoticeIcon::Information);
}

void mountCategoryItem(WindowState& state, Notice& notice, DownloadRequester& downloads) {
    if (gameRoot(state).empty()) return tell(notice, kNoGameFolderText, NoticeIcon::Warning);
    // Made for every category, before anything else.
    const IoResult mountedFolder = makeMountedFolder(state);

    const Category* category = currentCategoryRow(state);
    if (!category || category->kind == CategoryKind::Library) return;
    const bool listKind = category->kind == CategoryKind::List;
    const std::string item = currentItemText(state, *category);
    const bool isRestoreItem = listKind && item == category->restoreItem;
    const auto package = packageFileOf(state, *category, item);

    // The order matters: the restore item needs no package, so it must not reach the download
    // question, and an empty item has nothing to download.
    if (!package || !fileExists(*package)) {
        if (isRestoreItem) return restoreCategoryDefault(state, notice, *category);
        if (item.empty()) return tell(notice, kNoItemChosenText, NoticeIcon::Warning);
        return askForDownload(state, notice, downloads, *category, item);
    }

    // The result is ignored, so it does not matter whether a file was there.
    deleteFile(*gameFile(state, kDownloadTargetPath));
    // Asked again because a package path can exist even for an empty item.
    if (item.empty()) return tell(notice, kNoItemChosenText, NoticeIcon::Warning);
    if (!listKind) return extractItem(state, notice, *category, *package);
    mountListItem(state, notice, *category, *package, mountedFolder);
    // A package named after the restore item is mounted like any other, then taken back.
    if (isRestoreItem) restoreCategoryDefault(state, notice, *category);
}

}  // namespace korvana
