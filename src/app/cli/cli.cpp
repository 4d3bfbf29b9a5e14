#include "app/cli/cli.h"

#include <algorithm>
#include <iostream>

#include "app/cli/check_commands.h"
#include "app/cli/cli_context.h"
#include "app/cli/command_line.h"
#include "app/cli/game_commands.h"
#include "app/cli/library_commands.h"
#include "app/cli/mount_commands.h"
#include "app/cli/net_commands.h"
#include "platform/environment.h"
#include "platform/interrupt_cleanup.h"
#include "app/window/window_program.h"
#include "demo/demo_folder.h"
#include "platform/installer_copy.h"
#include "state/version.h"

namespace korvana {
namespace {

constexpr const char* kProgramOptions = "[--game 文件夹|--demo|--demo-reset] [--config 文件] [--yes|--no]";
constexpr const char* kWindowOptions = "[--game 文件夹|--demo|--demo-reset] [--config 文件]";

std::vector<CliCommand> allCommands() {
    std::vector<CliCommand> commands;
    for (auto group : {gameFolderCommands(), mountCommands(), libraryCommands(), checkCommands(), netCommands()})
        commands.insert(commands.end(), group.begin(), group.end());
    return commands;
}

const CliCommand* commandNamed(const std::vector<CliCommand>& commands, const std::string& name) {
    const auto it = std::find_if(commands.begin(), commands.end(), [&](const CliCommand& c) { return c.name == name; });
    return it == commands.end() ? nullptr : &*it;
}

int unknownCommand(const std::string& name) {
    std::cerr << "未知命令：" << name << "（korvana --help 显示所有命令）\n";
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
                 "  --yes / --no    回答询问（reset 的第二个询问由 --only-ours / --all 回答）；\n"
                 "                  没有它们时在终端上询问，标准输入不是终端时按“否”处理\n\n"
                 "命令：\n";
    for (const auto& command : commands) std::cout << "  " << command.name << " " << command.usage << "\n";
    std::cout << "\n不带命令运行时打开程序窗口。\n";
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
    return 0;
}

int runCommand(const CliCommand& command, const CommandLine& line) {
    const SettingsFile settings = line.config ? SettingsFile(*line.config) : SettingsFile::atDefaultPlace();
    CliContext ctx(line.answer, settings, [] { return findGameInWinePrefixes(); });
    ctx.gameOption = line.game;
    if (line.demo) ctx.gameOptionName = *line.demo ? "--demo-reset" : "--demo";
    for (auto it = line.words.begin() + 1; it != line.words.end(); ++it) {
        const bool plain = static_cast<std::size_t>(it - line.words.begin()) >= line.plainFrom;
        if (plain || !it->starts_with("--")) {
            ctx.arguments.push_back(*it);
            continue;
        }
        if (std::find(command.flags.begin(), command.flags.end(), *it) == command.flags.end()) {
            std::cerr << "命令 " << command.name << " 不认识选项 " << *it << "\n";
            return 2;
        }
        ctx.flags.push_back(*it);
    }
    return command.run(ctx);
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    settleTimeZone();
    std::optional<CommandLine> line = parseCommandLine(argc, argv);
    if (!line) return 2;
    const auto commands = allCommands();
    if (line->version) {
        std::cout << "korvana " << kProgramVersion << "\n";
        return 0;
    }
    if (line->help) return printHelp(commands, line->words);
    removeAbandonedInstallerCopies();
    if (line->demo) {
        const DemoFolder demo = prepareDemoFolder(*line->demo);
        if (demo.path.empty()) {
            std::cerr << demo.error << "\n";
            return 1;
        }
        line->game = demo.path.string();
    }
    // Without a command the program opens its window.
    if (line->words.empty()) return runWindowProgram(line->game, line->config, line->demo.has_value());
    const std::string& name = line->words.front();
    if (name == "help") return printHelp(commands, {line->words.begin() + 1, line->words.end()});
    const CliCommand* command = commandNamed(commands, name);
    if (!command) return unknownCommand(name);
    removeFilesWhenInterrupted();
    return runCommand(*command, *line);
}

}  // namespace korvana
