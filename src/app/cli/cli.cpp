#include "app/cli/cli.h"

#include <algorithm>
#include <iostream>

#include "app/cli/cli_context.h"
#include "app/cli/game_commands.h"
#include "app/cli/library_commands.h"
#include "app/cli/mount_commands.h"
#include "app/cli/net_commands.h"
#include "app/window/window_program.h"
#include "platform/registry.h"

namespace korvana {
namespace {

std::vector<CliCommand> allCommands() {
    std::vector<CliCommand> commands;
    for (auto group : {gameFolderCommands(), mountCommands(), libraryCommands(), netCommands()})
        commands.insert(commands.end(), group.begin(), group.end());
    return commands;
}

void printUsage(const std::vector<CliCommand>& commands) {
    std::cout << "Korvana：英雄联盟国服美化工具\n\n"
                 "用法：korvana [--game 文件夹] [--config 文件]            打开窗口\n"
                 "      korvana [--game 文件夹] [--config 文件] [--yes|--no] 命令 [参数]\n\n"
                 "  --game 文件夹   本次使用这个游戏路径（不保存）\n"
                 "  --config 文件   使用另一个 config.ini\n"
                 "  --yes / --no    回答所有询问\n\n"
                 "命令：\n";
    for (const auto& command : commands) std::cout << "  " << command.name << " " << command.usage << "\n";
    std::cout << "\n不带命令运行时打开程序窗口。\n";
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    const auto commands = allCommands();
    std::optional<std::string> game;
    std::optional<std::string> config;
    std::optional<bool> answer;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--game" || arg == "--config") && i + 1 < argc) {
            (arg == "--game" ? game : config) = argv[++i];
        } else if (arg == "--game" || arg == "--config") {
            std::cerr << arg << " 后面缺少参数\n";
            return 2;
        } else if (arg == "--yes" || arg == "--no") {
            answer = arg == "--yes";
        } else if (arg == "--help" || arg == "-h") {
            printUsage(commands);
            return 0;
        } else {
            rest.push_back(arg);
        }
    }
    // Without a command the program opens its window.
    if (rest.empty()) return runWindowProgram(game, config);
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const CliCommand& c) { return c.name == rest.front(); });
    if (command == commands.end()) {
        std::cerr << "未知命令：" << rest.front() << "（korvana --help 显示所有命令）\n";
        return 2;
    }
    CliContext ctx(answer, config ? SettingsFile(*config) : SettingsFile::atDefaultPlace(),
                   [] { return readGameInstallPath(defaultWinePrefix()); });
    ctx.gameOption = game;
    for (auto it = rest.begin() + 1; it != rest.end(); ++it) {
        if (it->starts_with("--")) {
            if (std::find(command->flags.begin(), command->flags.end(), *it) == command->flags.end()) {
                std::cerr << "命令 " << command->name << " 不认识选项 " << *it << "\n";
                return 2;
            }
            ctx.flags.push_back(*it);
        } else {
            ctx.arguments.push_back(*it);
        }
    }
    return command->run(ctx);
}

}  // namespace korvana
