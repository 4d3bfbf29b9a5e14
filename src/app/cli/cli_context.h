#pragma once
// What a command of the front end works on: a window state of its own, the console notice,
// the settings file and the parsed arguments.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/console_notice.h"
#include "game/game_folder.h"
#include "game/settings_file.h"
#include "platform/fs/files.h"
#include "platform/fs/game_operation.h"
#include "state/window_state.h"

namespace korvana {

struct CliContext {
    WindowState state;
    ConsoleNotice notice;
    SettingsFile settings;
    GameFolderServices services;
    std::optional<std::string> gameOption;  // --game DIR, or the demo folder
    std::string gameOptionName = "--game";  // the option that gave it
    std::vector<std::string> arguments;      // after the command name, options taken out
    std::vector<std::string> flags;          // command flags such as --save
    std::map<std::string, std::string> flagValues;  // the value given after a flag that takes one
    std::string folderSource;                // where the game folder came from
    std::string usageLine;                   // "korvana COMMAND ARGUMENTS" of the command that runs
    // The command is one operation: its game folder, opened once when it is known.
    GameOperation game;
    // The name of its restore point; empty for a command that takes none.
    std::string restorePointName;

    CliContext(std::optional<bool> answer, SettingsFile settingsFile, InstallPathLookup lookup);
    bool hasFlag(const std::string& flag) const;
    // The value given after a flag that takes one; nullopt when the flag is not given.
    std::optional<std::string> flagValue(const std::string& flag) const;
    // False, after saying so, when both of two contradicting flags are given.
    bool flagsAgree(const std::string& flag, const std::string& contrary);
    // What a command reads of the library index: the packages given to categories join the
    // categories' item lists, or, for a command that shows none of them, nothing.
    enum class LibraryUse { Assignments, None };
    // Fills gameFolderEdit from --game, the saved setting or the registry, with the mount state
    // of that folder. False (after a notice) when no game folder is known.
    bool prepareGameFolder(LibraryUse library = LibraryUse::Assignments);
    // The same, changing nothing: what a killed run left behind stays for the next command.
    bool readGameFolder();
    // Ends a command that refused its arguments or failed without a notice: text on standard
    // error (values in it shown with shownValue), and the reason its log line gives. Returns status.
    int fail(int status, const std::string& text);
    // A usage error (exit status 2): the problem, then the command's own usage line.
    int usageError(const std::string& problem);
    // The exit status of a command: 1 when an error notice was shown or a question declined.
    int exitStatus() const { return notice.sawError() || notice.declined() ? 1 : 0; }

private:
    bool knowGameFolder(bool mendLeftovers, LibraryUse library);
};

struct CliFlag {
    std::string name;  // "--save"
    std::string help;  // what it does, for korvana help COMMAND
    std::string valueName = {};  // "文字" when the word after the flag is its value; empty for none
};

struct CliCommand {
    std::string name;
    std::string usage;  // arguments and a short Chinese description
    std::vector<CliFlag> flags;  // the command's own flags
    std::function<int(CliContext&)> run;
    bool hidden = false;  // left out of the usage (the completion's helper)
    bool savesSettings = false;  // writes config.ini (and so creates it)
};

// The arguments part of a command's usage text ("分类 项" of "分类 项  挂载..."), empty for none.
std::string usageArguments(const std::string& usage);

// A command that takes no arguments: any is a usage error.
std::function<int(CliContext&)> withoutArguments(std::function<int(CliContext&)> run);

}  // namespace korvana
