#include "app/cli/game_commands.h"

#include <iostream>

#include "app/cli/command_line.h"
#include "app/cli/json_output.h"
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

struct IntoIniKey {
    const char* section;
    const char* key;
};
// The keys of into.ini that status shows.
constexpr IntoIniKey kShownKeys[] = {
    {"挂载", "界面UI"},   {"挂载", "载入边框"},   {"挂载", "大龙皮肤"},   {"挂载", "技能边框"},
    {"挂载", "载入背景"}, {"挂载", "守卫皮肤"},   {"检测更新", "是否"},   {"美化包", "当前版本号"},
    {"美化包", "安装事件时间"}, {"更新", "更新"}, {"更新", "修复环境"},
};

void printIntoIni(const GameOperation& game) {
    std::cout << "into.ini：" << (game.exists(kMountStatePath) ? "" : "（不存在）") << "\n";
    const IniDocument file = readMountStateFile(game);
    for (const IntoIniKey& k : kShownKeys)
        std::cout << "  [" << k.section << "] " << k.key << " = " << shownValue(file.get(k.section, k.key)) << "\n";
}

// The lines of the resource list that are the program's own; nullopt when there is no list.
std::optional<std::vector<std::string>> programLines(WindowState& state, const GameOperation& game) {
    if (!game.exists(kResourceListPath)) return std::nullopt;
    loadResourceList(state, game);
    const std::string text = state.ClientZips配置.get();
    std::vector<std::string> lines;
    for (const std::string_view line : splitLines(text))
        if (startsWithIgnoringCase(line, "Korvana\\")) lines.emplace_back(line);
    return lines;
}

void printProgramLines(WindowState& state, const GameOperation& game) {
    std::cout << "资源列表中本程序的行：\n";
    const auto lines = programLines(state, game);
    if (!lines) std::cout << "  （资源列表不存在）\n";
    else if (lines->empty()) std::cout << "  （无）\n";
    else
        for (const std::string& line : *lines) std::cout << "  " << shownValue(line) << "\n";
}

// The prefix the game's programs run in and the wine they run with.
void printWinePrefix(const GameOperation& game) {
    const WinePrefix prefix = launchPrefixOfGame(game.root());
    std::cout << "Wine 前缀：" << (prefix.path.empty() ? "（无）" : shownValue(prefix.path.string())) << "（"
              << shownValue(prefix.source) << "）\n";
    const WineChoice wine = chooseWine(prefix.runner);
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

void writePrefix(JsonWriter& json, const WinePrefix& prefix) {
    json.beginObject();
    valueOrNull(json.key("path"), prefix.path.string());
    json.field("source", prefix.source).endObject();
}

// The facts of status as one document.
int printStatusJson(CliContext& ctx) {
    JsonWriter json;
    json.beginObject();
    if (!ctx.prepareGameFolder(CliContext::LibraryUse::None)) {
        json.key("game_folder").null();
        if (!ctx.gameOption) {
            json.key("searched_prefixes").beginArray();
            for (const WinePrefix& prefix : knownWinePrefixes()) writePrefix(json, prefix);
            json.endArray();
        }
        printJson(json.endObject());
        return 1;
    }
    json.field("game_folder", ctx.game.root()).field("source", ctx.folderSource);
    writePrefix(json.key("wine_prefix"), launchPrefixOfGame(ctx.game.root()));
    const WineChoice wine = chooseWine(launchPrefixOfGame(ctx.game.root()).runner);
    json.key("wine").beginObject();
    valueOrNull(json.key("program"), wine.failure.empty() ? wine.shown : std::string());
    valueOrNull(json.key("problem"), wine.failure);
    json.endObject();
    const IniDocument mountState = readMountStateFile(ctx.game);
    json.key("categories").beginArray();
    for (const auto& [name, field] : ctx.state.categoryEntries()) {
        json.beginObject().field("key", name);
        valueOrNull(json.key("entry"), field->get());
        valueOrNull(json.key("mounted_item"), field->get().empty() ? std::string() : mountedItemOf(mountState, name));
        json.endObject();
    }
    json.endArray();
    json.key("into_ini").beginObject().field("exists", ctx.game.exists(kMountStatePath)).key("values").beginArray();
    for (const IntoIniKey& k : kShownKeys)
        json.beginObject().field("section", k.section).field("key", k.key).field("value", mountState.get(k.section, k.key)).endObject();
    json.endArray().endObject();
    const auto lines = programLines(ctx.state, ctx.game);
    json.key("resource_list").beginObject().field("exists", lines.has_value()).key("program_lines").beginArray();
    for (const std::string& line : lines.value_or(std::vector<std::string>{})) json.value(line);
    json.endArray().endObject();
    printJson(json.endObject());
    return ctx.exitStatus();
}

int status(CliContext& ctx) {
    if (wantsJson(ctx)) return printStatusJson(ctx);
    // It shows no package of the library: the index, however long, is not read.
    if (!ctx.prepareGameFolder(CliContext::LibraryUse::None)) {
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
        const std::string item = mountedItemOf(mountState, name);
        std::cout << "  " << name << "："
                  << (entry.empty()  ? std::string("（未挂载）")
                      : item.empty() ? shownValue(entry)
                                     : shownValue(item) + "（" + shownValue(entry) + "）")
                  << "\n";
    }
    printIntoIni(ctx.game);
    printProgramLines(state, ctx.game);
    return ctx.exitStatus();
}

int gameFolder(CliContext& ctx) {
    if (ctx.arguments.size() != 1) return ctx.fail(2, "用法：korvana game-folder 文件夹 [--save|--no-save]");
    if (!ctx.flagsAgree("--save", "--no-save")) return 2;
    // As in the window: the save box starts as config.ini left it; the flags tick or untick it.
    bool save = savedPathIsLoaded(ctx.settings);
    if (ctx.hasFlag("--save")) save = true;
    if (ctx.hasFlag("--no-save")) save = false;
    ctx.state.savePathCheck.setTicked(save);
    GivenFolder browser(absolutePathText(ctx.arguments[0]));
    chooseGameFolder(ctx.state, ctx.services, browser);
    if (ctx.exitStatus() == 0)
        std::cout << "游戏路径：" << shownValue(ctx.state.gameFolderEdit.get()) << (save ? "（已保存）" : "（未保存）") << "\n";
    return ctx.exitStatus();
}

int launch(CliContext& ctx) {
    if (!ctx.prepareGameFolder()) return 1;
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

std::vector<CliCommand> gameFolderCommands() {
    return {
        {"status", "[--json]  显示游戏路径及其来源、Wine 前缀、分类挂载、into.ini 和资源列表中本程序的行", {jsonFlag()},
         withoutArguments(status)},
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
