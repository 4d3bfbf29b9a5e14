#include "platform/wine/launch.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <initializer_list>

#include "platform/desktop/process.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInstallWine = "请安装 wine：sudo apt-get install wine";
constexpr const char* kInstallWine32 =
    "请安装 32 位的 wine：sudo dpkg --add-architecture i386 && sudo apt-get update && sudo apt-get install wine32:i386";

// What wine prints when it cannot run a program, whatever its exit status says.
constexpr std::array<std::string_view, 8> kWineCannotRun = {
    "wine: could not load", "wine: failed to", "wine: cannot find", "Bad EXE format",
    "wine: could not exec", "wine client error", "is not owned by you", "Importing dlls for",
};
// Of those, the words that name the program they are about: a line naming another program
// (wineboot's helpers while it makes a new prefix) says nothing about ours.
constexpr std::array<std::string_view, 2> kWineCannotOpen = {"wine: failed to open", "wine: cannot find"};
// Debian's wine script says this at every start where wine32 is not installed, and then runs
// the program with wine64: it is a refusal only for a 32-bit program.
constexpr std::string_view kWine32Missing = "it looks like wine32 is missing";
// The lines of that hint, which say nothing about a 64-bit program.
constexpr std::array<std::string_view, 5> kWine32HintLines = {
    kWine32Missing, "multiarch needs to be enabled first", "dpkg --add-architecture i386", "apt-get install wine32:i386",
    "as root, please execute",
};

std::uint32_t littleEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

bool anyExists(const fs::path& root, std::initializer_list<const char*> marks) {
    std::error_code error;
    for (const char* mark : marks)
        if (fs::exists(root / mark, error)) return true;
    return false;
}

bool isExecutableFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) &&
           (fs::status(path, error).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// The whole line of the output that holds the words, without its line break.
std::string lineHolding(std::string_view output, size_t at) {
    const size_t before = output.rfind('\n', at);
    const size_t start = before == std::string_view::npos ? 0 : before + 1;
    const size_t end = std::min(output.find('\n', at), output.size());
    return std::string(trimBlanks(output.substr(start, end - start)));
}

// The output without the lines of Debian's wine32 hint.
std::string withoutWine32Hint(std::string_view output) {
    std::string kept;
    for (const std::string_view line : splitLines(output)) {
        const bool hint = std::any_of(kWine32HintLines.begin(), kWine32HintLines.end(),
                                      [&](std::string_view words) { return line.find(words) != std::string_view::npos; });
        if (!hint) kept.append(line).push_back('\n');
    }
    return kept;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    for (size_t at = 0; at + part.size() <= text.size(); ++at)
        if (equalsIgnoringCase(text.substr(at, part.size()), part)) return true;
    return false;
}

// Where in the output wine says it cannot run the program; npos when it does not. The program's
// machine decides whether the wine32 hint counts.
size_t cannotRunWords(std::string_view output, PeMachine machine, std::string_view program) {
    if (machine == PeMachine::I386)
        if (const size_t at = output.find(kWine32Missing); at != std::string_view::npos) return at;
    for (const std::string_view line : splitLines(output)) {
        for (const std::string_view words : kWineCannotRun) {
            if (line.find(words) == std::string_view::npos) continue;
            const bool aboutAProgram = std::any_of(kWineCannotOpen.begin(), kWineCannotOpen.end(),
                                                   [&](std::string_view open) { return line.find(open) != std::string_view::npos; });
            if (!aboutAProgram || containsIgnoringCase(line, program))
                return static_cast<size_t>(line.data() - output.data()) + line.find(words);
        }
    }
    return std::string_view::npos;
}

std::string lastLine(std::string_view output) {
    std::string_view text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    const size_t start = text.rfind('\n');
    return std::string(trimBlanks(start == std::string_view::npos ? text : text.substr(start + 1)));
}

// Why the watched start failed; empty when it did not.
std::string failureOfWatch(const ProcessWatch& watch, const std::string& command, const std::string& program,
                           PeMachine machine) {
    if (!watch.started) return "无法运行 " + command;
    const std::string output = machine == PeMachine::I386 ? watch.output : withoutWine32Hint(watch.output);
    if (const size_t at = cannotRunWords(output, machine, program); at != std::string::npos) {
        std::string why = "wine 无法运行 " + program + "：" + lineHolding(output, at);
        if (output.find(kWine32Missing) != std::string::npos) why += std::string("。") + kInstallWine32;
        return why;
    }
    if (!watch.exited || watch.exitStatus == 0) return {};
    std::string why = "wine 运行 " + program + " 后立即退出（" +
                      (watch.exitStatus < 0 ? std::string("被信号结束") : "退出状态 " + std::to_string(watch.exitStatus)) + "）";
    if (const std::string said = lastLine(output); !said.empty()) why += "：" + said;
    return why;
}

}  // namespace

PeMachine peMachineOf(const fs::path& exe) {
    std::ifstream file(exe, std::ios::binary);
    unsigned char dos[0x40] = {};
    if (!file.read(reinterpret_cast<char*>(dos), sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return PeMachine::NotProgram;
    unsigned char header[6] = {};
    file.seekg(littleEndian(dos + 0x3C, 4));
    if (!file.read(reinterpret_cast<char*>(header), sizeof header) || std::string_view(reinterpret_cast<char*>(header), 4) != std::string_view("PE\0\0", 4))
        return PeMachine::NotProgram;
    switch (littleEndian(header + 4, 2)) {
        case 0x014C: return PeMachine::I386;
        case 0x8664: return PeMachine::Amd64;
        default: return PeMachine::Other;
    }
}

WineParts winePartsOf(const fs::path& wine) {
    std::error_code error;
    fs::path real = fs::canonical(wine, error);
    if (error) real = wine;
    if (real.parent_path().filename() != "bin") return {};
    const fs::path root = real.parent_path().parent_path();
    // The folders each kind of installation keeps its 32-bit and 64-bit parts in: wine's own
    // (lib/wine/<arch>-windows), Debian's multiarch ones and its loaders, older wines' lib and lib64.
    const bool has32 = anyExists(root, {"lib/wine/i386-windows", "lib/wine/i386-unix", "lib32/wine", "lib/i386-linux-gnu/wine",
                                        "lib/wine/wine", "lib/wine/kernel32.dll.so"});
    const bool has64 = anyExists(root, {"lib/wine/x86_64-windows", "lib/wine/x86_64-unix", "lib64/wine",
                                        "lib/x86_64-linux-gnu/wine", "lib/wine/wine64"});
    if (!has32 && !has64) return {};  // a layout not known here: wine itself will say what it cannot run
    return {has32, has64};
}

WineChoice chooseWine(const WineRunner& runner) {
    WineChoice choice;
    if (!runner.flatpakBottle.empty()) {
        choice.command = {"flatpak", "run", "--command=bottles-cli", "com.usebottles.bottles", "run", "-b", runner.flatpakBottle, "-e"};
        choice.shown = "Bottles Flatpak 的 bottles-cli（瓶子“" + runner.flatpakBottle + "”）";
        if (!programInPath("flatpak")) choice.failure = "没有找到 wine：Bottles Flatpak 需要 flatpak，PATH 中没有 flatpak";
        return choice;
    }
    if (!runner.launcher.empty()) {
        choice.wine = runner.wine;
        choice.shown = runner.wine.string() + "（" + runner.launcher + " 的运行器 " + runner.name + "）";
        if (!isExecutableFile(runner.wine))
            choice.failure = "没有找到 wine：" + runner.launcher + " 的运行器“" + runner.name + "”没有安装（找的是 " +
                             runner.wine.string() + "）。请在 " + runner.launcher + " 中安装这个运行器，或改用系统的 wine";
    } else if (const auto system = findProgramInPath("wine")) {
        choice.wine = *system;
        choice.shown = system->string() + "（系统的 wine" + (runner.notice.empty() ? "" : "；" + runner.notice) + "）";
    } else {
        choice.failure = std::string("没有找到 wine：PATH 中没有 wine 程序。") + kInstallWine;
        return choice;
    }
    choice.command = {choice.wine.string()};
    return choice;
}

WineCommand wineCommandFor(const WineProgram& program) {
    WineCommand command;
    const std::string name = program.exe.filename().string();
    const PeMachine machine = peMachineOf(program.exe);
    if (machine == PeMachine::NotProgram) {
        command.failure = name + " 不是 Windows 程序（没有 PE 文件头）";
        return command;
    }
    if (machine == PeMachine::Other) {
        command.failure = name + " 不是 x86 的 Windows 程序，wine 在这台电脑上不能运行它";
        return command;
    }
    WineChoice wine = chooseWine(program.runner);
    if (!wine.failure.empty()) {
        command.failure = std::move(wine.failure);
        return command;
    }
    if (!wine.wine.empty()) {
        const WineParts parts = winePartsOf(wine.wine);
        const bool system = program.runner.launcher.empty();
        if (machine == PeMachine::I386 && !parts.runs32) {
            command.failure = name + " 是 32 位程序，而 " + wine.shown + " 只能运行 64 位程序（缺少 32 位的 wine）。" +
                              (system ? kInstallWine32 : "请换用带 32 位支持的运行器");
            return command;
        }
        if (machine == PeMachine::Amd64 && !parts.runs64) {
            command.failure = name + " 是 64 位程序，而 " + wine.shown + " 只能运行 32 位程序";
            return command;
        }
    }
    command.argv = std::move(wine.command);
    command.argv.push_back(program.exe.string());
    for (const std::string& variable : program.runner.environment)
        if (!variable.starts_with("WINEPREFIX=")) command.environment.push_back(variable);
    if (!program.prefix.empty()) command.environment.push_back("WINEPREFIX=" + program.prefix.string());
    // The output outlives the watch in a file of its own; wine's stream of "fixme:" lines would
    // fill it for as long as the game runs. A WINEDEBUG of the user's or the launcher's stands.
    const bool debugGiven = std::getenv("WINEDEBUG") ||
                            std::any_of(command.environment.begin(), command.environment.end(),
                                        [](const std::string& variable) { return variable.starts_with("WINEDEBUG="); });
    if (!debugGiven) command.environment.push_back("WINEDEBUG=fixme-all");
    command.workingFolder = program.workingFolder;
    return command;
}

StartOutcome startWindowsProgram(const WineProgram& program, std::chrono::milliseconds watch,
                                 std::function<void()> whenEnded) {
    const WineCommand command = wineCommandFor(program);
    if (!command.failure.empty()) return {false, command.failure};
    const PeMachine machine = peMachineOf(program.exe);
    const std::string name = program.exe.filename().string();
    const ProcessWatch watched = startAndWatch(
        command.argv, command.environment, command.workingFolder, watch,
        [&](std::string_view output) { return cannotRunWords(output, machine, name) != std::string_view::npos; },
        std::move(whenEnded), program.inheritedFd);
    std::string failure = failureOfWatch(watched, command.argv.front(), name, machine);
    return {failure.empty(), std::move(failure)};
}

fs::path winePrefixHolding(const fs::path& path) {
    std::error_code error;
    for (auto folder = path; !folder.empty(); folder = folder.parent_path()) {
        if (fs::is_directory(folder / "drive_c", error) && fs::is_regular_file(folder / "system.reg", error)) return folder;
        if (folder == folder.parent_path()) break;
    }
    return {};
}

}  // namespace korvana
