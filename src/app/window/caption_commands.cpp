// The caption buttons' commands (contact text, background chooser), the default background and
// the launch of the game.
#include "app/window/main_window.h"
#include "game/game_launch.h"
#include "library/adding.h"
#include "library/menu_commands.h"
#include "platform/fs/files.h"
#include "toolkit/toolkit.h"

namespace korvana {
namespace {

constexpr const char* kBackgroundFilter = "BMP,JPG,PNG,GIF|*.bmp;*.jpg;*.png;*.gif";
constexpr const char* kCustomBackground = "\\Skin\\BackSkin.jpg";
// The game's own champion pictures: where the background chooser opens.
constexpr const char* kChampionPictures = "\\Air\\assets\\images\\champions\\";

}  // namespace

void MainWindow::showContactText() {
    const IniDocument settings = options_.settings.document();
    const std::string text = "遇到BUG或者影响使用的问题，都可以联系我\r\n联系方式：\r\n"
                             "QQ ：" + settings.get(kContactSection, "QQ") + "\r\n"
                             "邮箱：" + settings.get(kContactSection, "邮箱") + "\r\n";
    tell(*notice_, text, NoticeIcon::Information);
}

void MainWindow::chooseBackground() {
    if (!fileDialogAvailable()) return;
    onFiles("background", [this](const GameOperation& game) {
        const auto champions = game.file(kChampionPictures);
        const bool startThere = champions && folderExists(*champions);
        const std::string chosen = options_.files->chooseFile("选择背景图片", kBackgroundFilter,
                                                              startThere ? champions->full() : std::filesystem::path());
        if (chosen.empty()) return;
        std::optional<std::string> bytes = readFile(chosen);
        if (!bytes || !LoadImageBytes(*bytes))
            return tell(*notice_, "无法读取图片：" + packageNameOf(chosen), NoticeIcon::Error);
        host_.call([this, picture = *bytes] { setBackground(picture); });
        // The picture is the background of this run even when it cannot be kept for the next.
        const auto target = game.file(kCustomBackground);
        IoResult copied = target ? makeFolders(target->parent_path()) : IoResult{};
        if (target && copied) copied = copyFileAtomic(chosen, *target);
        if (!target || !copied)
            tell(*notice_,
                 "背景已更换，但无法保存为 Skin\\BackSkin.jpg，下次启动时不会保留：" +
                     (target ? ioErrorText(copied) : std::string(kNoGameFolderText)),
                 NoticeIcon::Warning);
    });
}

void MainWindow::restoreDefaultBackground() {
    setBackground(std::string(embeddedAsset("background.jpg")));
    if (const auto custom = gameOperation().file(kCustomBackground)) deleteFile(*custom);
}

// Wine is watched for its first seconds: off the window thread.
void MainWindow::launchGame() {
    onFiles("launch", [this](const GameOperation& game) {
        const std::string failure = korvana::launchGame(game, options_.startProgram);
        if (!failure.empty()) return tell(*notice_, kLaunchFailedPrefix + failure, NoticeIcon::Error);
        host_.call([this] { host_.minimize(id_); });
    });
}

}  // namespace korvana
