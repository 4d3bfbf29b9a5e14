#include "game/restore.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "game/failure_text.h"
#include "game/mount_state.h"
#include "game/resource_list.h"
#include "platform/fs/files.h"
#include "platform/fs/folder_listing.h"
#include "platform/text/ini.h"
#include "platform/text/text.h"

namespace korvana {

// Replaces the whole file at kResourceListPath in the full reset, so a name left out here
// disappears from the game's list.
const std::string_view kDefaultResourceList =
    "Aatrox.zip\r\nAzir.zip\r\nCharacterAnimations.zip\r\nCharacterAnimations1.zip\r\n"
    "CharacterAnimations2.zip\r\nCharacterAnimations3.zip\r\nCharacterAnimations4.zip\r\nCharacters.zip\r\n"
    "CharacterSkins.zip\r\nCharacterSkins1.zip\r\nCharacterTextures.zip\r\nCharacterTextures1.zip\r\n"
    "CharacterTextures2.zip\r\nCharacterTextures3.zip\r\nCharacterTextures4.zip\r\nCharacterTextures5.zip\r\n"
    "CharacterTextures6.zip\r\nCharacterTextures7.zip\r\nDatas.zip\r\nDatas1.zip\r\nDatas2.zip\r\nJinx.zip\r\n"
    "Loading.zip\r\nLucian.zip\r\nParticles.zip\r\nParticleTextrues.zip\r\nParticleTextrues1.zip\r\n"
    "ParticleTextrues2.zip\r\nParticleTextrues3.zip\r\nYasuo.zip";

namespace {

constexpr const char* kIrreversibleTitle = "此操作不可恢复！";
constexpr const char* kRestoreQuestion = "确定要恢复至初始配置？\r\n这将会删除已安装的美化项。";
constexpr const char* kOnlyOursQuestion =
    "是否仅删除本软件修改的美化项？\r\n是（仅删除本软件修改的美化项，自添加的挂载项需手动卸载。）\r\n"
    "否（删除任何美化项，包括其他第三方软件的修改。）";
constexpr const char* kRestoredText = "已卸载所有挂载项，恢复致初始配置。";
constexpr const char* kRestoreFailedPrefix = "恢复失败：";
constexpr const char* kDeleteQuestion = "确定要删除美化包吗？";
constexpr const char* kDeletedTitle = "并不会删除你已经挂载的使用项哦！";
constexpr const char* kDeletedText =
    "删除完成，现在再美化可以下载新的美化包了！\r\n注：\r\n并不会删除你已经挂载的使用项哦！";
constexpr const char* kDeleteFailedPrefix = "删除失败：";

// The bare names go as whole lines only: a line of another tool that ends in one stays.
constexpr const char* kBareNames[] = {"kvui.zip", "zrbk.zip", "jnbk.zip", "dlpf.zip", "bg.zip", "swpf.zip"};

// These are the same six files as in kBareNames, as paths relative to the game root. A name added
// to one array belongs in the other too, or a restore leaves a listed file deleted or a deleted
// file listed.
constexpr const char* kMountedFiles[] = {
    "\\Game\\Korvana\\kvui.zip", "\\Game\\Korvana\\bg.zip",   "\\Game\\Korvana\\jnbk.zip",
    "\\Game\\Korvana\\dlpf.zip", "\\Game\\Korvana\\swpf.zip", "\\Game\\Korvana\\zrbk.zip",
};

// Only the program's built-in names leave the list; every other line stays.
IoResult cleanProgramEntries(WindowState& state, const FileWork& work) {
    if (auto r = loadResourceList(state, work.game()); !r) return r;
    for (const char* entry : kBuiltInEntries) removeResourceEntry(state, entry);
    for (const char* name : kBareNames) removeResourceEntry(state, name);
    squeezeBlankLines(state);
    return saveResourceList(state, work);
}

// Deletes the six mounted files; returns the names that could not be deleted, with reasons.
std::string deleteMountedFiles(const FileWork& work) {
    std::string failures;
    for (const char* relative : kMountedFiles) {
        const auto path = work.file(relative);
        if (auto r = deleteFile(*path); !r) failures += "\r\n" + failureReason(path->filename().string(), r);
    }
    return failures;
}

// The file work of a restore; what went wrong, as the notice says it, or nullopt.
std::optional<std::string> restoreFiles(WindowState& state, const FileWork& work, bool onlyOurs,
                                        const AlsoUnmounted& alsoUnmounted, std::string& failures) {
    if (auto r = work.status(); !r) return failureReason("游戏文件夹", r);
    // The list is written first: when it fails, into.ini and the mounted files still agree with it.
    if (onlyOurs) {
        if (auto r = cleanProgramEntries(state, work); !r) return failureReason("无法写入资源列表", r);
        if (auto r = deleteFile(*work.file(kMountStatePath)); !r) return failureReason("无法删除 into.ini", r);
    } else {
        if (auto r = writeFileAtomic(*work.file(kResourceListPath), kDefaultResourceList); !r)
            return failureReason("无法写入资源列表", r);
        // Every line is gone: no record may still say mounted, or the next check would call
        // them lost and its repair would mount them again.
        if (work.game().exists(kMountStatePath)) {
            std::vector<IniEntry> unmounted;
            for (const char* key : kCategoryKeys) {
                unmounted.push_back({kMountSection, key, "0"});
                unmounted.push_back(iniErasure(kMountedItemSection, key));
            }
            if (auto r = iniWriteAll(*work.file(kMountStatePath), unmounted); !r)
                return failureReason("无法写入 into.ini", r);
        }
        if (alsoUnmounted)
            if (auto r = alsoUnmounted(work); !r) return failureReason("无法写入美化包库的索引 add.ini", r);
    }
    failures = deleteMountedFiles(work);
    return std::nullopt;
}

// The packages of the user's own library: the ZIP files in "\Date\add".
std::size_t ownPackageCount(const GameOperation& game) {
    std::size_t count = 0;
    for (const FolderEntry& entry : listFolder(*game.file("\\Date\\add")).value_or(std::vector<FolderEntry>{}))
        count += entry.regular && entry.name.size() > 4 && equalsIgnoringCase(std::string_view(entry.name).substr(entry.name.size() - 4), ".zip");
    return count;
}

// "\Date" with everything in it, or everything but the library's folder.
IoResult deleteDate(const FileWork& work, bool keepLibrary) {
    const FilePath date = *work.file("\\Date");
    if (!keepLibrary) return deleteTreeBelow(date);
    for (const FolderEntry& entry : listFolder(date).value_or(std::vector<FolderEntry>{}))
        if (!equalsIgnoringCase(entry.name, "add"))
            if (auto r = deleteTreeBelow(date / entry.name); !r) return r;
    return {};
}

}  // namespace

void restoreInitialConfiguration(WindowState& state, const GameOperation& game, Notice& notice,
                                 const AlsoUnmounted& alsoUnmounted) {
    if (!game.hasFolder()) return tell(notice, kNoGameFolderText, NoticeIcon::Warning);
    if (!ask(notice, kRestoreQuestion, NoticeIcon::Warning, kIrreversibleTitle)) return;
    const bool onlyOurs = ask(notice, kOnlyOursQuestion, NoticeIcon::Warning);
    NoticesAfterWork shownAfter(notice);
    const FileWork work(game);
    std::string failures;
    if (const auto failed = restoreFiles(state, work, onlyOurs, alsoUnmounted, failures))
        return tell(shownAfter, kRestoreFailedPrefix + *failed, NoticeIcon::Error);
    if (failures.empty()) return tell(shownAfter, kRestoredText, NoticeIcon::Information);
    tell(shownAfter, std::string(kRestoredText) + "\r\n以下已挂载的文件未能删除：" + failures, NoticeIcon::Warning);
}

void deleteInstalledPackages(const GameOperation& game, Notice& notice, const SetOwnFilesAside& setOwnFilesAside) {
    if (!game.hasFolder()) return tell(notice, kNoGameFolderText, NoticeIcon::Warning);
    const std::size_t own = ownPackageCount(game);
    const std::string ownNote = own == 0 ? std::string()
                                         : "\r\n美化包库（Date\\add）中有你自己添加的 " + std::to_string(own) +
                                               " 个美化包，下一步可以选择保留它们。";
    if (!ask(notice, kDeleteQuestion + ownNote, NoticeIcon::Warning, kIrreversibleTitle)) return;
    const bool keepLibrary =
        own > 0 && ask(notice, "是否保留美化包库（Date\\add）中你自己添加的 " + std::to_string(own) + " 个美化包？",
                       NoticeIcon::Question);
    NoticesAfterWork shownAfter(notice);
    const FileWork work(game);
    // A game folder at the file system's root is refused with the rest: never near a whole drive.
    const std::filesystem::path root = game.file("")->full().lexically_normal();
    IoResult r = root == root.root_path() ? IoResult::fail(EINVAL) : IoResult::ok();
    if (r && setOwnFilesAside) r = setOwnFilesAside(work, keepLibrary);
    if (r) r = deleteDate(work, keepLibrary);
    if (!r) return tell(shownAfter, kDeleteFailedPrefix + failureReason("无法删除 Date 文件夹", r), NoticeIcon::Error);
    const std::string kept = keepLibrary ? "\r\n美化包库（Date\\add）已保留。" : std::string();
    shownAfter.showNotice(kDeletedText + kept, NoticeIcon::Information, NoticeButtons::Ok, std::string(kDeletedTitle));
}

}  // namespace korvana
