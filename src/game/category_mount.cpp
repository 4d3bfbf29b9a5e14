#include "game/category_mount.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "game/failure_text.h"
#include "game/mount_state.h"
#include "game/package_problem.h"
#include "game/resource_list.h"
#include "platform/archive/zip_extract.h"
#include "platform/fs/files.h"
#include "platform/fs/interrupt_cleanup.h"
#include "platform/fs/positioned_file.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

constexpr std::size_t kSkippedNamesShown = 5;
constexpr const char* kLobbyBackupSuffix = ".korvana-backup";

// The files the program keeps: no package may overwrite them.
const std::vector<std::string>& programFiles() {
    static const std::vector<std::string> files = {kResourceListPath, kMountStatePath, "\\Date\\add\\add.ini",
                                                   std::string(kMountedFolderPath) + "\\"};
    return files;
}

void tellFailure(Notice& notice, const std::string& reason) {
    tell(notice, kMountFailedPrefix + reason, NoticeIcon::Error);
}

// Sets the category's entry and its [挂载] value, listing or unlisting it. On failure the entry
// field goes back to its old value and the list is rebuilt from it, so the list, into.ini and
// the field keep agreeing; returns the reason.
std::optional<std::string> applyCategoryEntry(WindowState& state, const FileWork& work, const Category& category,
                                              const std::string& entry, const char* mountValue, const std::string& item) {
    // Another process may have mounted since this one read into.ini: the list is rebuilt from
    // the state on disk, under one hold with the into.ini write.
    loadMountState(state, work.game(), true);
    TextField& field = *entryField(state, category);
    const std::string previous = field.get();
    field.set(entry);
    if (auto r = rebuildResourceList(state, work); !r) {
        field.set(previous);
        return failureReason("无法写入资源列表", r);
    }
    if (auto r = writeMountState(work, category.entryKey, mountValue, item); !r) {
        field.set(previous);
        rebuildResourceList(state, work);
        return failureReason("无法写入 into.ini", r);
    }
    return std::nullopt;
}

// Makes "\Game\Korvana" when it is missing; only below an existing "Game" folder, so that a
// wrong game path grows no folders.
IoResult makeMountedFolder(const GameOperation& game) {
    if (!folderExists(*game.file("\\Game"))) return IoResult::fail(ENOENT);
    return makeFolders(*game.file(kMountedFolderPath));
}

void mountListItem(WindowState& state, const FileWork& work, Notice& notice, const Category& category,
                   const std::filesystem::path& package, IoResult mountedFolder, const PackageNamer& nameOf) {
    if (!mountedFolder) return tellFailure(notice, failureReason("无法创建文件夹 Game\\Korvana", mountedFolder));
    const auto mounted = work.file(category.mountedFile);
    if (auto r = copyFileAtomic(package, *mounted); !r) return tellFailure(notice, failureReason("无法复制美化包", r));
    const std::string entry = categoryEntryText(category.entryKey);
    if (auto reason = applyCategoryEntry(state, work, category, entry, "1", currentItemText(state, category)))
        return tellFailure(notice, *reason);
    tell(notice, kMountDoneText + conflictNote(work.game(), entry, nameOf), NoticeIcon::Information);
}

std::string skippedNote(const std::vector<std::string>& skipped) {
    if (skipped.empty()) return {};
    std::string names;
    for (std::size_t i = 0; i < skipped.size() && i < kSkippedNamesShown; ++i) names += (i ? "、" : "") + skipped[i];
    if (skipped.size() > kSkippedNamesShown) names += " 等";
    return "\r\n已跳过 " + std::to_string(skipped.size()) + " 个不安全的路径：" + names;
}

// The game's lobby file is set aside while a lobby package is unpacked: the package replaces it,
// and when the package cannot, it is put back.
class LobbyFileAside {
public:
    explicit LobbyFileAside(const GameOperation& game)
        : file_(*game.file(kLobbySwfPath)),
          backup_(file_.parent() / (file_.filename().string() + kLobbyBackupSuffix)) {}

    IoResult setAside() {
        // A backup left by a killed run is the game's file: it comes back first.
        putBack();
        if (!fileExists(file_)) return {};
        return renamePath(file_, backup_);
    }
    // Over whatever a package left there.
    void putBack() {
        if (fileExists(backup_)) renamePath(backup_, file_);
    }
    void drop() { deleteFile(backup_); }
    bool replaced() const { return fileExists(file_); }

private:
    FilePath file_;
    FilePath backup_;
};

// The file work of an extraction; the reason when it could not start.
std::optional<std::string> unpackItem(const FileWork& work, bool lobbyPackage, const std::filesystem::path& package,
                                      ZipExtraction& result) {
    // A lobby extraction needs the lock to keep other processes out: the lobby file set aside is
    // put back by the next operation only when no extraction is running.
    std::optional<LobbyFileAside> lobby;
    if (lobbyPackage) {
        if (auto r = work.status(); !r) return failureReason("无法解压美化包", r);
        lobby.emplace(work.game());
        if (auto r = lobby->setAside(); !r) return failureReason("无法删除大厅文件", r);
    }
    {
        // Ctrl+C stops the unpacking, which takes back what it made, rather than the program.
        const InterruptDeferral deferral;
        result = extractZipInto(package, *work.file(""), programFiles());
    }
    if (lobby) {
        // A package that wrote nothing leaves the game its own file.
        if (result.outcome == ExtractOutcome::Done && result.filesWritten > 0)
            lobby->drop();
        else
            lobby->putBack();
    }
    return std::nullopt;
}

void extractItem(const FileWork& work, Notice& notice, const Category& category, const std::filesystem::path& package) {
    const bool lobby = category.name == "大厅修改";
    ZipExtraction result;
    if (const auto failed = unpackItem(work, lobby, package, result)) return tellFailure(notice, *failed);
    const std::string note = skippedNote(result.skipped);
    if (result.outcome == ExtractOutcome::Done && (!lobby || result.filesWritten > 0))
        return tell(notice, kMountDoneText + note, note.empty() ? NoticeIcon::Information : NoticeIcon::Warning);
    if (result.outcome == ExtractOutcome::Done)
        return tellFailure(notice, "美化包中没有可以解压的文件，已保留游戏原有的大厅文件" + note);
    if (result.outcome == ExtractOutcome::NotAFile) return tellFailure(notice, "美化包不是普通文件，未解压任何文件");
    if (result.outcome == ExtractOutcome::TooLarge)
        return tellFailure(notice, "磁盘空间不足：美化包解压后需要 " + megabytesText(result.unpackedSize) + "，可用 " +
                                       megabytesText(result.freeSpace) + "，未解压任何文件");
    if (result.outcome == ExtractOutcome::TooManyFiles)
        return tellFailure(notice, "磁盘空间不足：美化包有 " + std::to_string(result.entryCount) +
                                       " 个文件和文件夹，文件系统只能再建 " + std::to_string(result.freeFileSlots) +
                                       " 个，未解压任何文件");
    const std::string written = "（已解压 " + std::to_string(result.filesWritten) + " 个文件" +
                                (result.filesRemoved > 0
                                     ? "，其中新建的 " + std::to_string(result.filesRemoved) + " 个已删除"
                                     : std::string()) +
                                "）";
    if (result.outcome == ExtractOutcome::Interrupted) return tellFailure(notice, "已中断" + written + note);
    if (const auto problem = packageProblemText(result)) {
        // Refusals come before the first write; damage may stop an extraction midway.
        const bool midway = result.outcome == ExtractOutcome::Damaged && result.filesWritten > 0;
        const std::string subject = result.outcome == ExtractOutcome::NotAZip ? "美化包" : "";
        return tellFailure(notice, subject + *problem + (midway ? written : "，未解压任何文件") + note);
    }
    const std::string at = result.stoppedAt.empty() ? std::string() : "“" + result.stoppedAt + "”";
    const std::string reason =
        result.outcome == ExtractOutcome::CannotOpen
            ? failureReason("无法打开美化包", result.error)
            : failureReason("无法写入" + (at.empty() ? std::string("游戏文件夹") : at), result.error);
    tellFailure(notice, reason + written + note);
}

void restoreDefault(WindowState& state, const FileWork& work, Notice& notice, const Category& category) {
    if (auto reason = applyCategoryEntry(state, work, category, std::string(), "0", std::string()))
        return tellFailure(notice, *reason);
    tell(notice, kMountDoneText, NoticeIcon::Information);
}

void askForDownload(WindowState& state, const GameOperation& game, Notice& notice, DownloadRequester& downloads,
                    const Category& category, const std::string& item) {
    if (!ask(notice, kDownloadQuestionText, NoticeIcon::Information)) return;
    const std::string key = downloadKeyFor(category, item);
    state.下载1.set(key);
    state.下载2.set(key);
    downloads.requestPackageDownload(state, game);
}

}  // namespace

void mendWhatKilledRunsLeft(const GameOperation& game) {
    if (!game.folderPresent()) return;
    // A running extraction holds the lock and puts the file back itself when it fails.
    if (const FileWork work(game, FolderLock::IfFree); work.held()) LobbyFileAside(game).putBack();
    // A running download holds its file.
    removeUnheldFile(*game.file(kDownloadTargetPath));
}

void restoreCategoryDefault(WindowState& state, const GameOperation& game, Notice& notice, const Category& category) {
    if (category.kind != CategoryKind::List) return;
    if (!game.hasFolder()) return tell(notice, kNoGameFolderText, NoticeIcon::Warning);
    NoticesAfterWork shownAfter(notice);
    const FileWork work(game);
    restoreDefault(state, work, shownAfter, category);
}

void mountCategoryItem(WindowState& state, const GameOperation& game, Notice& notice, DownloadRequester& downloads,
                       const PackageNamer& nameOf) {
    if (!game.hasFolder()) return tell(notice, kNoGameFolderText, NoticeIcon::Warning);
    // Made for every category, before anything else.
    const IoResult mountedFolder = makeMountedFolder(game);

    const Category* category = currentCategoryRow(state);
    if (!category || category->kind == CategoryKind::Library) return;
    const bool listKind = category->kind == CategoryKind::List;
    const std::string item = currentItemText(state, *category);
    const bool isRestoreItem = listKind && item == category->restoreItem;
    const auto package = packageFileOf(game, *category, item);

    if (!package || !fileExists(*package)) {
        if (isRestoreItem) return restoreCategoryDefault(state, game, notice, *category);
        if (item.empty()) return tell(notice, kNoItemChosenText, NoticeIcon::Warning);
        return askForDownload(state, game, notice, downloads, *category, item);
    }

    if (item.empty()) return tell(notice, kNoItemChosenText, NoticeIcon::Warning);
    NoticesAfterWork shownAfter(notice);
    const FileWork work(game);
    // A download that is still running holds its file: only a leftover goes.
    removeUnheldFile(*work.file(kDownloadTargetPath));
    if (!listKind) return extractItem(work, shownAfter, *category, *package);
    mountListItem(state, work, shownAfter, *category, *package, mountedFolder, nameOf);
    // A package named after the restore item is mounted like any other, then taken back.
    if (isRestoreItem) restoreDefault(state, work, shownAfter, *category);
}

}  // namespace korvana
