/*
 * Splits argv into the program's own options and the words left over. parseCommandLine walks the
 * arguments once, filling a CommandLine, and gives up at the first problem through refuse, which
 * has told the user by the time nullopt comes back. Paths go through absolutePathText as they are
 * read. Words it does not recognise stay in order among the command's words, so a command flag
 * such as --save is no error here.
 */
#include "app/cli/command_line.h"

#include <filesystem>
#include <iostream>

#include "app/cli/console_notice.h"
#include "platform/desktop/display_scale.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

struct PathOption {
    const char* name;
    std::optional<std::string> CommandLine::*field;
};
constexpr PathOption kPathOptions[] = {{"--game", &CommandLine::game}, {"--config", &CommandLine::config}};

// The message may quote an argument, so it is escaped whole. The nullopt_t result lets the parser
// write return refuse(...).
std::nullopt_t refuse(const std::string& why) {
    std::cerr << shownValue(why) << "（korvana --help 显示用法）\n";
    return std::nullopt;
}

}  // namespace

std::string absolutePathText(const std::string& text) {
    if (text.empty()) return text;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(text, error);
    if (error) return text;
    // Works on the text alone: "/games/x/../lol/" becomes "/games/lol/" without following symbolic
    // links, and the next step drops the slash. The root "/" stays as it is.
    path = path.lexically_normal();
    // "/games/lol/" and "/games/lol" are one folder: store it without the trailing separator.
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
    return path.string();
}

bool namesFile(const std::string& word) {
    return word.find('/') != std::string::npos || endsWithIgnoringCase(word, ".zip");
}

std::optional<CommandLine> parseCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The first "--" is the separator, a second one is a word: "add -- --yes --" gives the
        // words add, --yes and --, with plainFrom 1.
        if (arg == "--" && line.plainFrom == SIZE_MAX) {
            line.plainFrom = line.words.size();
            continue;
        }
        if (line.plainFrom != SIZE_MAX) {
            line.words.push_back(arg);
            continue;
        }
        bool taken = false;
        for (const PathOption& option : kPathOptions) {
            if (arg != option.name) continue;
            std::optional<std::string>& value = line.*option.field;
            if (i + 1 >= argc) return refuse(arg + " 后面缺少参数");
            if (value) return refuse(arg + " 只能给出一次");
            value = absolutePathText(argv[++i]);
            taken = true;
        }
        if (taken) continue;
        if (arg == "--scale") {
            if (i + 1 >= argc) return refuse(arg + " 后面缺少参数");
            if (line.scale) return refuse(arg + " 只能给出一次");
            const std::string value = argv[++i];
            if (!parseScale(value)) return refuse(badScaleMessage(arg, value));
            line.scale = value;
        } else if (arg == "--yes" || arg == "--no") {
            const bool yes = arg == "--yes";
            if (line.answer && *line.answer != yes) return refuse("--yes 和 --no 不能同时使用");
            line.answer = yes;
        } else if (arg == "--demo" || arg == "--demo-reset") {
            // Reset wins in either order: a --demo after --demo-reset keeps the true.
            line.demo = line.demo.value_or(false) || arg == "--demo-reset";
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else {
            line.words.push_back(arg);
        }
    }
    // Tests presence, not value: a plain --demo holds false and still conflicts with --game.
    if (line.demo && line.game) return refuse("--demo 和 --game 不能同时使用");
    return line;
}

}  // namespace korvana
