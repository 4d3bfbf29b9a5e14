/*
 * Commands that report on the game folder, set it and start the game. Status and launch first call
 * prepareGameFolder and then work on ctx.game, while game-folder takes its folder from the
 * argument and passes it through the same chooseGameFolder routine that serves a folder browser.
 * Values read from the folder or the system are mostly printed through shownValue, and errors
 * reach the exit status through the notice.
 */
#include "app/cli/game_commands.h"

#include <iostream>

#include "app/cli/command_line.h"
#include "game/game_folder.h"
#include "game/game_launch.h"
#include "game/mount_state.h"
#include "game/resource_list.h"
#include "platform/text/text.h"
#include "platform/wine/wine_prefixes.h"

namespace korvana {
namespace {

// The browser's answer is the folder given on the command line.
class GivenFolder : public FolderBrowser {
public:
    explicit GivenFolder(std::string folder) : folder_(std::move(folder)) {}
    std::string chooseFolder(const std::string&) override { return folder_; }

private:
    std::string folder_;
};

// A missing into.ini is marked as such, yet the keys are still listed with whatever the reader
// returns for it.
void printIntoIni(const GameOperation& game) {
    struct Key {
        const char* section;
        const char* key;
    };
    static const Key keys[] = {
        {"挂载", "界面UI"},   {"挂载", "载入边框"},   {"挂载", "大龙皮肤"},   {"挂载", "技能边框"},
        {"挂载", "载入背景"}, {"挂载", "守卫皮肤"},   {"检测更新", "是否"},   {"美化包", "当前版本号"},
        {"美化包", "安装事件时间"}, {"更新", "更新"}, {"更新", "修复环境"},
    };
    std::cout << "into.ini：" << (game.exists(kMountStatePath) ? "" : "（不存在）") << "\n";
    const IniDocument file = readMountStateFile(game);
    for (const Key& k : keys) std::cout << "  [" << k.section << "] " << k.key << " = " << shownValue(file.get(k.section, k.key)) << "\n";
}

void printProgramLines(WindowState& state, const GameOperation& game) {
    std::cout << "资源列表中本程序的行：\n";
    if (!game.exists(kResourceListPath)) {
        std::cout << "  （资源列表不存在）\n";
        return;
    }
    // Loads the list into the window state; the text is then taken from the field there rather
    // than from the file.
    loadResourceList(state, game);
    const std::string text = state.ClientZips配置.get();
    int shown = 0;
    for (const std::string_view line : splitLines(text)) {
        // Lines under the program's own folder are told by this prefix in any letter case:
        // "korvana\a.zip" is shown too.
        if (startsWithIgnoringCase(line, "Korvana\\")) {
            std::cout << "  " << shownValue(line) << "\n";
            ++shown;
        }
    }
    if (shown == 0) std::cout << "  （无）\n";
}

// The prefix the game's programs run in and the wine they run with.
void printWinePrefix(const GameOperation& game) {
    const WinePrefix prefix = launchPrefixOfGame(game.root());
    std::cout << "Wine 前缀：" << (prefix.path.empty() ? "（无）" : shownValue(prefix.path.string())) << "（"
              << shownValue(prefix.source) << "）\n";
    const WineChoice wine = chooseWine(prefix.runner);
    // When no wine could be chosen, the reason takes the place of its name.
    std::cout << "Wine：" << shownValue(wine.failure.empty() ? wine.shown : wine.failure) << "\n";
}

// Where the game folder was looked for when none was found: the prefixes, then the launchers
// whose prefixes are searched.
void printSearchedPrefixes() {
    std::cout << "未找到游戏路径。查找过的 Wine 前缀：\n";
    const std::vector<WinePrefix> prefixes = knownWinePrefixes();
    for (const WinePrefix& prefix : prefixes)
        std::cout << "  " << shownValue(prefix.path.string()) << "（" << shownValue(prefix.source) << "）\n";
    if (prefixes.empty()) std::cout << "  （无）\n";
    std::cout << "查找的位置：$WINEPREFIX、~/.wine、Lutris、Bottles、Heroic、winetricks、PlayOnLinux、Steam Proton\n";
}

int status(CliContext& ctx) {
    // It shows no package of the library: the index, however long, is not read.
    if (!ctx.prepareGameFolder(CliContext::LibraryUse::None)) {
        // With a folder named on the command line no prefix search is listed, since the search
        // would not explain why that folder failed.
        if (!ctx.gameOption) printSearchedPrefixes();
        return 1;
    }
    WindowState& state = ctx.state;
    std::cout << "游戏路径：" << shownValue(ctx.game.root()) << "（来源：" << ctx.folderSource << "）\n";
    printWinePrefix(ctx.game);
    std::cout << "分类挂载：\n";
    const IniDocument mountState = readMountStateFile(ctx.game);
    for (const auto& [name, field] : state.categoryEntries()) {
        const std::string entry = field->get();
        // Two sources are combined: the entry from the window state and the item name from
        // into.ini. No entry prints as not mounted, an entry without an item name prints alone,
        // and with both the item comes first and the entry in brackets.
        const std::string item = mountedItemOf(mountState, name);
        std::cout << "  " << name << "："
                  << (entry.empty()  ? std::string("（未挂载）")
                      : item.empty() ? shownValue(entry)
                                     : shownValue(item) + "（" + shownValue(entry) + "）")
                  << "\n";
    }
    printIntoIni(ctx.game);
    printProgramLines(state, ctx.game);
    // Not a plain 0: an error notice shown while preparing the folder still makes the command
    // fail, even though the report was printed.
    return ctx.exitStatus();
}

int gameFolder(CliContext& ctx) {
    if (ctx.arguments.size() != 1) return ctx.fail(2, "用法：korvana game-folder 文件夹 [--save|--no-save]");
    // flagsAgree has already told the user, so this returns the usage status without a second
    // message.
    if (!ctx.flagsAgree("--save", "--no-save")) return 2;
    // As in the window: the save box starts as config.ini left it; the flags tick or untick it.
    bool save = savedPathIsLoaded(ctx.settings);
    if (ctx.hasFlag("--save")) save = true;
    if (ctx.hasFlag("--no-save")) save = false;
    // Set before chooseGameFolder runs, because that call gets the choice through the state and
    // not as an argument.
    ctx.state.savePathCheck.setTicked(save);
    // Made absolute first, so that a relative argument such as "lol" does not depend on the
    // working folder of a later run.
    GivenFolder browser(absolutePathText(ctx.arguments[0]));
    chooseGameFolder(ctx.state, ctx.services, browser);
    // The folder is read back from the edit field, and the success line is left out if any error
    // was noted or a question declined.
    if (ctx.exitStatus() == 0)
        std::cout << "游戏路径：" << shownValue(ctx.state.gameFolderEdit.get()) << (save ? "（已保存）" : "（未保存）") << "\n";
    return ctx.exitStatus();
}

int launch(CliContext& ctx) {
    if (!ctx.prepareGameFolder()) return 1;
    // An empty text means the launcher was started; anything else is the reason, shown after the
    // common prefix.
    const std::string failure = launchGame(ctx.game, startGameLauncher);
    if (!failure.empty()) {
        tell(ctx.notice, kLaunchFailedPrefix + failure, NoticeIcon::Error);
        return ctx.exitStatus();
    }
    std::cout << "已启动：" << shownValue(ctx.game.file(kGameLauncherPath)->string()) << "\n";
    printWinePrefix(ctx.game);
    return 0;
}

}  // namespace

// Status and launch are wrapped so that stray arguments are refused before they run; game-folder
// counts its own. The two booleans at its end are hidden and savesSettings: it is listed in the
// usage and may write config.ini.
std::vector<CliCommand> gameFolderCommands() {
    return {
        {"status", "  显示游戏路径及其来源、Wine 前缀、分类挂载、into.ini 和资源列表中本程序的行", {}, withoutArguments(status)},
        {"game-folder",
         "文件夹 [--save|--no-save]  检查并设置游戏路径；保存与否照 config.ini 中原来的设置，"
         "--save 保存到 config.ini，--no-save 不再保存",
         {{"--save", "勾选“保存路径”：把这个文件夹保存到 config.ini，下次启动时载入"},
          {"--no-save", "取消“保存路径”：config.ini 保留原来的路径，但不再载入"}},
         gameFolder,
         false,
         true},
        {"launch", "  启动游戏（TCLS\\Client.exe，用游戏所在 Wine 前缀的启动器的 wine 运行）", {}, withoutArguments(launch)},
    };
}

}  // namespace korvana
