/*
 * Carries out menu commands on the selected package, the library index and the resource list, and
 * shows the title-bar menu's texts. Export and repair stop at the first failed step and report it
 * under their own prefix, so a later step can rely on the earlier ones. The text commands all end
 * in one helper that shows an information notice with a single OK button.
 */
#include "library/menu_commands.h"

#include "game/resource_list.h"
#include "library/library_files.h"
#include "library/library_index.h"
#include "platform/fs/files.h"

namespace korvana {

// Namespace-scope constants have internal linkage by default; the extern declarations in the
// included header are what let other sources link to these two.
const char* const kUpdateSummaryTitle = "历届版本更新：";
const char* const kUpdateSummaryText =
    "更新摘要：\r\n"
    "1、简易挂接功能支持中文名。\r\n"
    "2、优化一些细节，添加一些实用功能。\r\n"
    "3、修复一个BUG，该BUG可能导致允许添加重复文件。\r\n"
    "2015/1/18 13:12更新\r\n"
    "\r\n"
    "---------\r\n"
    "历届版本更新记录已删除。\r\n"
    "本软件会持续更新，至于到什么程度-没时间就不管了。";

namespace {

constexpr const char* kHelpTitle = "Korvana";
constexpr const char* kHelpText =
    "可能出现的问题及注意事项：\r\n"
    "1、软件采用挂载方式美化游戏，兼容CC皮肤挂载器、多玩英雄联盟盒子、\r\n"
    "乐派宝盒、MK盒子、英雄联盟小助手，等第三方软件。\r\n"
    "2、挂载美化项时，若不存在美化资源包，程序会提供下载。但是资源毕\r\n"
    "竟是上传到免费网站以供下载，所以难免会有各种问题，推荐下载完整美\r\n"
    "化包以解决。\r\n"
    "3、挂载美化项时须注意在游戏外挂载。本软件不支持游戏内挂载美化项，\r\n"
    "请挂载完成后再进入游戏体验。软件挂载时需注意单击“挂载”按钮至提\r\n"
    "示“挂载成功”字样方为挂载成功。\r\n"
    "4、软件支持自设置背景,软件初始化后会在英雄联盟目录下创建[Skin]文\r\n"
    "件夹，在其中放入名为[BackSkin.jpg]的图片即可设置为程序背景。如果\r\n"
    "不想再使用自设置图片，删除该名称的图片即可。\r\n"
    "5、为配合用户自添加美化特新添加挂载功能。具体操作解释\r\n"
    "-1.拖放或右键添加美化项仅支持ZIP格式，且一次仅添加一个。\r\n"
    "-2.错误操作导致数据紊乱，请右键以选择<修复挂载数据>功能。";

void showInformation(Notice& notice, const std::string& text, const char* title) {
    notice.showNotice(text, NoticeIcon::Information, NoticeButtons::Ok, std::string(title));
}

}  // namespace

// Works in the order link check, folders, copy, open; each failure returns early, so the folder
// opens only when nothing before it failed.
void exportPackage(WindowState& state, const GameOperation& game, LibraryServices& services) {
    Notice& notice = services.notice;
    const std::filesystem::path desktop = services.desktop.desktopFolder();
    // The export folder is opened below the desktop: a link there (to anywhere) is not followed.
    const FilePath folder = FilePath::below(desktop, kExportFolderName);
    // The error_code overload does not throw. A folder that does not exist yet counts as no link,
    // so a first export goes on to create it.
    std::error_code ignored;
    if (std::filesystem::is_symlink(desktop / kExportFolderName, ignored))
        return tell(notice, std::string(kExportFailedPrefix) + "桌面上的“" + kExportFolderName + "”是一个链接，不是文件夹",
                    NoticeIcon::Error);
    // The export folder is tried only once the desktop folder is there; the single check below
    // reports whichever of the two failed.
    IoResult made = makeFolders(desktop);
    if (made) made = makeFolders(folder);
    if (!made) return tellFailure(notice, kExportFailedPrefix, made);
    const ListRows& rows = state.libraryList;
    const std::string name = rows.cell(rows.selectedRow(), kNameColumn);
    // With no row selected there is nothing to copy; the folder opens all the same.
    if (!name.empty()) {
        // The name becomes part of both the source and the target path, so it is checked before
        // either is built.
        if (!checkUsableName(notice, name)) return;
        if (auto result = copyPackage(libraryPackage(game, name), {folder / name}); !result)
            return tellFailure(notice, kExportFailedPrefix, result);
    }
    services.desktop.openWithAssociatedProgram(folder);
}

void repairLibraryIndex(WindowState& state, const GameOperation& game, Notice& notice) {
    const auto index = game.file(kLibraryIndexPath);
    if (!index) return tell(notice, std::string(kRepairFailedPrefix) + kNoGameFolderText, NoticeIcon::Error);
    {
        // Declared before the file work and therefore destroyed after it: the messages collected
        // here outlast the work on the game folder.
        NoticesAfterWork shownAfter(notice);
        const FileWork work(game);
        if (auto result = deleteFile(*index); !result) return tellFailure(shownAfter, kRepairFailedPrefix, result);
        showInformation(shownAfter, kRepairText, kRepairTitle);
    }
    // Runs after the block has ended the file work; a failed delete returns earlier and leaves the
    // shown list as it was.
    loadLibraryList(state, game);
}

void openResourceList(const GameOperation& game, DesktopShell& desktop) {
    // Without a path for the list, the command does nothing and shows no message.
    if (const auto list = game.file(kResourceListPath)) desktop.openWithAssociatedProgram(*list);
}

void showSubmitBackgroundNote(Notice& notice, const SettingsFile& settings) {
    const std::string text = "发送你的图片到:\r\n\r\n" + std::string(10, ' ') + settings.read(kContactSection, "投稿邮箱") +
                             " \r\n\r\n" +
                             "注：1.请在[简易挂载]中挂载-添加到美化项-添加到载入背景后\r\n    再前往载入背景功能出挂载。\r\n"
                             "    2.图片需满足全屏游戏背景尺寸。";
    showInformation(notice, text, "关于：提交我的载入背景");
}

void showUpdateSummary(Notice& notice) { showInformation(notice, kUpdateSummaryText, kUpdateSummaryTitle); }

void showHelp(Notice& notice) { showInformation(notice, kHelpText, kHelpTitle); }

void showAuthor(Notice& notice, const SettingsFile& settings) {
    showInformation(notice, "By：" + settings.read(kContactSection, "作者"), kHelpTitle);
}

}  // namespace korvana
