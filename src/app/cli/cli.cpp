/*
 * Turns the argument list into one command run or an opened window, and returns the exit status.
 * runCommandLine settles version, help and completion first, then hands over or prepares what
 * needs drawing, and looks up the command last. The command's words are sorted into arguments,
 * flags and flag values in a context, which the handler reads. Operations that change the game
 * folder or use the network run inside a log entry, whose result is made from the exit status and
 * the notices given on the way.
 */
#include "app/cli/cli.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "app/cli/check_commands.h"
#include "app/cli/cli_context.h"
#include "app/cli/command_line.h"
#include "app/cli/completion_command.h"
#include "app/cli/game_commands.h"
#include "app/cli/history_commands.h"
#include "app/cli/json_output.h"
#include "app/cli/library_commands.h"
#include "app/cli/log_commands.h"
#include "app/cli/look_commands.h"
#include "app/cli/mount_commands.h"
#include "app/cli/net_commands.h"
#include "app/cli/window_handoff.h"
#include "app/restore_point_names.h"
#include "demo/demo_folder.h"
#include "platform/desktop/environment.h"
#include "platform/fs/interrupt_cleanup.h"
#include "platform/log/operation_log.h"
#include "platform/wine/installer_copy.h"
#include "state/version.h"

namespace korvana {
namespace {

constexpr const char* kProgramOptions = "[--game 文件夹|--demo|--demo-reset] [--config 文件] [--yes|--no]";
constexpr const char* kWindowOptions = "[--game 文件夹|--demo|--demo-reset] [--config 文件] [--scale 倍数]";

std::vector<CliCommand> allCommands() {
    std::vector<CliCommand> commands;
    for (auto group : {gameFolderCommands(), mountCommands(), libraryCommands(), lookCommands(), checkCommands(),
                       historyCommands(), netCommands(), logCommands(), completionCommands()})
        commands.insert(commands.end(), group.begin(), group.end());
    return commands;
}

const CliCommand* commandNamed(const std::vector<CliCommand>& commands, const std::string& name) {
    const auto it = std::find_if(commands.begin(), commands.end(), [&](const CliCommand& c) { return c.name == name; });
    // Points into the caller's vector, which must outlive the result and stay unchanged; null when
    // no name matches.
    return it == commands.end() ? nullptr : &*it;
}

int unknownCommand(const std::string& name) {
    if (name.starts_with("-")) {
        std::cerr << "未知选项：" << shownValue(name) << "（korvana --help 显示用法）\n";
        return 2;
    }
    std::cerr << "未知命令：" << shownValue(name) << "（korvana --help 显示所有命令）\n";
    return 2;
}

void printUsage(const std::vector<CliCommand>& commands) {
    std::cout << "Korvana：英雄联盟国服美化工具\n\n"
                 "用法：korvana "
              << kWindowOptions << "              打开窗口\n      korvana " << kProgramOptions
              << " 命令 [参数]\n"
                 "      korvana help 命令    显示一个命令的用法\n"
                 "      korvana --version    显示版本\n\n"
                 "  --game 文件夹   本次使用这个游戏路径（不保存）\n"
                 "  --demo          本次使用演示游戏文件夹（第一次使用时创建）\n"
                 "  --demo-reset    重新创建演示游戏文件夹并使用它\n"
                 "  --config 文件   使用另一个 config.ini\n"
                 "  --scale 倍数    窗口放大倍数（1 到 4，步长 0.25；默认取 KORVANA_SCALE 或桌面的设置）\n"
                 "  --yes / --no    回答询问（reset 的第二个询问由 --only-ours / --all 回答）；\n"
                 "                  没有它们时在终端上询问，标准输入不是终端时按“否”处理\n\n"
                 "命令：\n";
    // A hidden command is left out here but can still be run and has its own help, since
    // commandNamed does not look at the mark.
    for (const auto& command : commands)
        if (!command.hidden) std::cout << "  " << command.name << " " << command.usage << "\n";
    std::cout << "\n不带命令运行时打开程序窗口。\n";
}

// A --config file that is not there is most likely a mistyped name: said before the command runs
// on no settings at all.
void sayMissingConfig(const CliCommand& command, const std::string& config) {
    std::error_code error;
    // A missing file leaves error clear. When the path cannot be examined at all, for example
    // below a folder without search permission, nothing is said, as the file may well exist.
    if (std::filesystem::exists(config, error) || error) return;
    std::cerr << "配置文件不存在：" << shownValue(config)
              << (command.savesSettings ? "（将创建）" : "（按没有设置处理，不会创建）") << "\n";
}

// korvana --help [COMMAND], korvana help [COMMAND]
int printHelp(const std::vector<CliCommand>& commands, const std::vector<std::string>& topic) {
    if (topic.empty()) {
        printUsage(commands);
        return 0;
    }
    const CliCommand* command = commandNamed(commands, topic.front());
    if (!command) return unknownCommand(topic.front());
    std::cout << "用法：korvana " << kProgramOptions << " " << command->name << " " << command->usage << "\n";
    if (!command->flags.empty()) std::cout << "\n选项：\n";
    for (const CliFlag& flag : command->flags)
        std::cout << "  " << flag.name << (flag.valueName.empty() ? "" : " " + flag.valueName) << "  " << flag.help
                  << "\n";
    return 0;
}

// The operation a command line runs when it changes the game folder or talks to the network
// ("mount", "library add", ...); empty for the others.
std::string loggedOperation(const std::vector<std::string>& words) {
    // download and previews are logged by the download itself, in the window as here.
    static const std::vector<std::string> kCommands = {"mount",        "restore",       "reset",
                                                       "delete-packages", "check-update", "startup-check",
                                                       "switch",       "download-page", "query",
                                                       "undo"};
    static const std::vector<std::string> kLibrary = {"add",      "mount",   "unmount", "delete", "assign",
                                                      "unassign", "picture", "stamp",   "repair"};
    const std::string& name = words.front();
    if (std::find(kCommands.begin(), kCommands.end(), name) != kCommands.end()) return name;
    // check only reads; its repair writes.
    if (name == "check" && std::find(words.begin(), words.end(), "--repair") != words.end()) return name;
    // The second word decides: library add x.zip gives "library add", while a second word outside
    // the list gives an empty name, and the command then runs without a log entry.
    if (name == "library" && words.size() > 1 && std::find(kLibrary.begin(), kLibrary.end(), words[1]) != kLibrary.end())
        return name + " " + words[1];
    static const std::vector<std::string> kLook = {"save", "apply", "rename", "delete", "import"};
    if (name == "look" && words.size() > 1 && std::find(kLook.begin(), kLook.end(), words[1]) != kLook.end())
        return name + " " + words[1];
    return {};
}

// The result a log line gives a command that ended with status.
std::string commandResult(int status, const ConsoleNotice& notice) {
    if (status == 0) return "成功";
    const std::string error = notice.firstError();
    // A refused question counts as a cancel only with status 1 and no error noted. Status 2 with
    // the error x reads 失败（退出码 2）：x.
    if (status == 1 && error.empty() && notice.declined()) return "取消";
    return "失败（退出码 " + std::to_string(status) + "）" + (error.empty() ? "" : "：" + error);
}

int runLoggedCommand(const CliCommand& command, const CommandLine& line, CliContext& ctx) {
    const std::string operation = loggedOperation(line.words);
    int status = 0;
    if (operation.empty()) {
        status = command.run(ctx);
    } else {
        // The number of words the operation's name takes up: 1 for mount, 2 for library add, so
        // library add x.zip leaves x.zip as the arguments. Flags and their values stay among them
        // as typed.
        const std::size_t named = operation.find(' ') == std::string::npos ? 1 : 2;
        const std::vector<std::string> arguments(line.words.begin() + static_cast<std::ptrdiff_t>(named), line.words.end());
        LoggedOperation logged(operation, arguments);
        // Must be set before the run: knowGameFolder takes the restore points while the handler
        // prepares the folder, and takes none when the name is empty.
        ctx.restorePointName = restorePointName(operation, arguments);
        status = command.run(ctx);
        logged.finish(interruptRequested() ? "中断" : commandResult(status, ctx.notice));
    }
    // Work that took itself back on Ctrl+C has said so and been logged: the program ends as the
    // signal would have ended it.
    std::cout.flush();
    endIfInterrupted();
    return status;
}

int runCommand(const CliCommand& command, const CommandLine& line) {
    const SettingsFile settings = line.config ? SettingsFile(*line.config) : SettingsFile::atDefaultPlace();
    // The search through the Wine prefixes is passed as a function, so it costs nothing until
    // something calls it.
    CliContext ctx(line.answer, settings, [] { return findGameInWinePrefixes(); });
    ctx.gameOption = line.game;
    const std::string arguments = usageArguments(command.usage);
    // Set before the words are read, because usageError prints it.
    ctx.usageLine = "korvana " + command.name + (arguments.empty() ? "" : " " + arguments);
    // A demo folder arrives through gameOption just like one given with --game; this lets
    // folderSource name the option that was typed. The value inside demo tells a reset (true) from
    // plain use (false).
    if (line.demo) ctx.gameOptionName = *line.demo ? "--demo-reset" : "--demo";
    for (auto it = line.words.begin() + 1; it != line.words.end(); ++it) {
        // Words from plainFrom on are arguments whatever they look like: with the words show, a,
        // --b and plainFrom 2, --b has index 2 and is kept as an argument.
        const bool plain = static_cast<std::size_t>(it - line.words.begin()) >= line.plainFrom;
        if (plain || !it->starts_with("--")) {
            ctx.arguments.push_back(*it);
            continue;
        }
        const auto flag =
            std::find_if(command.flags.begin(), command.flags.end(), [&](const CliFlag& f) { return f.name == *it; });
        if (flag == command.flags.end()) return ctx.usageError("未知选项：" + *it);
        ctx.flags.push_back(*it);
        if (flag->valueName.empty()) continue;
        if (it + 1 == line.words.end()) return ctx.usageError(*it + " 后面缺少参数：" + flag->valueName);
        // flagValues holds one value per flag, so a second one would replace the first unnoticed.
        if (ctx.flagValues.count(*it)) return ctx.usageError(*it + " 只能给出一次");
        // Copies the flag's name and steps on to its value, which the loop's own increment then
        // passes over. The value is taken as it stands, even with leading dashes.
        const std::string name = *it++;
        ctx.flagValues[name] = *it;
    }
    // Needs the flags gathered above, and has to precede the run, whose notices could otherwise
    // mix with the document.
    if (wantsJson(ctx)) ctx.notice.keepStandardOutputForData();
    return runLoggedCommand(command, line, ctx);
}

}  // namespace

int runCommandLine(int argc, char** argv, const DrawingParts* drawing) {
    settleTimeZone();
    std::optional<CommandLine> line = parseCommandLine(argc, argv);
    if (!line) return 2;
    const auto commands = allCommands();
    if (line->version) {
        std::cout << "korvana " << kProgramVersion << "\n";
        return 0;
    }
    if (line->help) return printHelp(commands, line->words);
    // A completion only reads: no sweep of what other runs left, no demo folder laid out.
    if (!line->words.empty() && line->words.front() == kCompleteCommand) {
        // The demo folder where there is one; no folder at all without a home.
        if (line->demo) line->game = demoFolderPath().string();
        // The lookup is dereferenced without a test, so completionCommands must keep offering a
        // command of this name.
        return runCommand(*commandNamed(commands, kCompleteCommand), *line);
    }
    // Without a command the program opens its window; given files, it adds them there.
    const bool opensWindow = line->words.empty() || namesFile(line->words.front());
    // Past this line drawing is not null wherever it is used: the condition covers both the demo
    // branch and the window branch below. It also precedes the sweep and the demo folder, so
    // nothing has been changed on disk here when the other program takes over.
    if (!drawing && (opensWindow || line->demo)) return handToWindowProgram(argv);
    removeAbandonedInstallerCopies();
    if (line->demo) {
        const DemoFolder demo = drawing->prepareDemo(*line->demo);
        if (demo.path.empty()) {
            std::cerr << shownValue(demo.error) << "\n";
            return 1;
        }
        // From here on the demo folder is treated as a given game folder, ahead of the saved one.
        line->game = demo.path.string();
    }
    if (opensWindow) {
        std::vector<std::string> files;
        for (const std::string& word : line->words) files.push_back(absolutePathText(word));
        return drawing->runWindow(line->game, line->config, line->demo.has_value(), line->scale, files);
    }
    // There is a first word here, as an empty list has already opened the window; loggedOperation
    // relies on that too.
    const std::string& name = line->words.front();
    if (name == "help") return printHelp(commands, {line->words.begin() + 1, line->words.end()});
    const CliCommand* command = commandNamed(commands, name);
    if (!command) return unknownCommand(name);
    removeFilesWhenInterrupted();
    if (line->config) sayMissingConfig(*command, *line->config);
    return runCommand(*command, *line);
}

}  // namespace korvana
