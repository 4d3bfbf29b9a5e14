/*
 * Runs the library handlers from the terminal. A table ties each subcommand word to its usage
 * text, argument count and a lambda that calls the handler. library() checks the words first, then
 * prepares the game folder, loads the list, selects the named row and runs the lambda, so wrong
 * usage is reported before a list is loaded. Handlers that ask for a file or open a folder get
 * objects through LibraryServices that answer from the command line. Without a subcommand the list
 * itself is printed, as text or JSON. The about command shows its notices without preparing a game
 * folder.
 */
#include "app/cli/library_commands.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>

#include "app/cli/check_commands.h"
#include "app/cli/command_line.h"
#include "app/cli/console_desktop.h"
#include "app/cli/json_output.h"
#include "app/cli/mount_commands.h"
#include "app/cli/net_commands.h"
#include "game/catalogue.h"
#include "library/adding.h"
#include "library/assigning.h"
#include "library/library_files.h"
#include "library/library_index.h"
#include "library/menu_commands.h"
#include "library/mounting.h"
#include "library/package_filter.h"
#include "platform/desktop/desktop_opener.h"
#include "platform/desktop/shell_dialogs.h"
#include "platform/fs/files.h"
#include "platform/picture/picture_check.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

// Why a file given on the command line cannot be what a handler asks for; empty when it can.
using FileCheck = std::string (*)(const std::string& file);

// Missing is tested before folder, so a path that is not there is reported as missing and never as
// a folder.
std::string refusalOfMissing(const std::string& file) {
    if (!fileExists(FilePath(file))) return "文件不存在：" + file;
    if (folderExists(FilePath(file))) return "不是文件：" + file;
    return {};
}

// Only the picture kinds the dialog offers, and only when they decode: anything else stored as
// the item's .jpg would show no picture.
std::string refusalOfPicture(const std::string& file) {
    if (std::string missing = refusalOfMissing(file); !missing.empty()) return missing;
    // A read that fails yields no bytes and is refused with the same words as content that is not
    // a usable picture.
    const std::optional<std::string> bytes = readFile(FilePath(file));
    if (!bytes || !isUsablePicture(*bytes)) return "不是可用的 BMP、JPEG、PNG 或 GIF 图片：" + file;
    return {};
}

// The dialog's answer is the file given on the command line, once it passes the check; a file
// that does not is refused with an error and the dialog answers as if cancelled.
class GivenFile : public FileDialog {
public:
    // Holds a reference to the notice, so it must not outlive it; the file text is its own copy.
    GivenFile(std::string file, Notice& notice, FileCheck check) : file_(std::move(file)), notice_(notice), check_(check) {}
    // The dialog's parameters are ignored. The check runs each time the dialog is asked, not at
    // construction, so a handler that stops before asking for a file reports nothing about it.
    std::string chooseFile(const std::string&, const std::string&, const std::filesystem::path&) override {
        if (const std::string refusal = check_(file_); !refusal.empty()) {
            tell(notice_, refusal, NoticeIcon::Error);
            return {};
        }
        return file_;
    }

private:
    std::string file_;
    Notice& notice_;
    FileCheck check_;
};

// An export says where the copy went; the folder opens where there is a desktop to open it, and
// where there is none the export has still succeeded.
class ExportShown : public DesktopShell {
public:
    // name is joined to the folder the handler opens, so it has to be the name the exported copy
    // bears there.
    ExportShown(ConsoleDesktop& desktop, std::string name) : desktop_(desktop), name_(std::move(name)) {}
    std::filesystem::path desktopFolder() override { return desktop_.desktopFolder(); }
    // The path is printed before anything is opened, so it is on the terminal whether or not the
    // opening works. Where desktopOpenerProblem() reports something, true is returned without
    // trying, and the handler sees no failure.
    bool openWithAssociatedProgram(const std::filesystem::path& folder) override {
        std::cout << "已导出：" << shownValue((folder / name_).string()) << std::endl;
        if (desktopOpenerProblem()) return true;
        return desktop_.openWithAssociatedProgram(folder);
    }

private:
    ConsoleDesktop& desktop_;
    std::string name_;
};

// References only: services, desktop and args are locals of library(), so a Run must not be kept
// after the subcommand returns.
struct Run {
    CliContext& ctx;
    LibraryServices& services;
    ConsoleDesktop& desktop;
    const std::vector<std::string>& args;  // after the subcommand
};

// argumentCount is exact: argumentCountProblem refuses fewer as well as more. The argument words
// in usage must stand in the order of the arguments, since that function pairs them by position to
// name the missing ones.
struct Subcommand {
    const char* name;
    const char* usage;
    size_t argumentCount;
    // When this is set, library() looks up args[0] in the loaded list, so argumentCount has to be
    // at least 1.
    bool selectsRow;  // the first argument names the row to select
    std::function<void(Run&)> run;
};

// The target an argument names: its label, its menu command, or any name of its category.
const AssignTarget* targetNamed(const std::string& text) {
    // Null for a text that is only a label or a menu command, hence the test in the loop.
    // categoryNamed also accepts an entry key or a tile number, so those can name a target too.
    const Category* category = categoryNamed(text);
    for (const AssignTarget& target : assignTargets())
        if (target.label == text || target.command == text || (category && target.viewName == category->name))
            return &target;
    return nullptr;
}

// Runs a handler that asks the open-file dialog, which answers with file.
void withChosenFile(Run& r, const std::string& file, FileCheck check,
                    void (*handler)(WindowState&, const GameOperation&, LibraryServices&)) {
    // The dialog and the services are locals, so the handler must be done with both by the time it
    // returns.
    GivenFile dialog(absolutePathText(file), r.ctx.notice, check);
    // Everything but the file dialog is taken over from the run's own services.
    LibraryServices services{r.services.notice, dialog, r.services.desktop, r.services.downloads, r.services.settings,
                             {}};
    handler(r.ctx.state, r.ctx.game, services);
}

// Built on the first call and kept, so the pointer library() takes to an entry stays valid. The
// lambdas index r.args without testing its size; argumentCountProblem has compared the count with
// the entry's argumentCount before they run, so an entry that reads args[1] must declare 2.
const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> list{
        {"add", "文件  添加美化包（同“添加”）", 1, false,
         [](Run& r) { withChosenFile(r, r.args[0], refusalOfMissing, addPackageFromDialog); }},
        {"mount", "名称  挂载", 1, true, [](Run& r) { mountLibraryPackage(r.ctx.state, r.ctx.game, r.services); }},
        {"unmount", "名称  卸载", 1, true, [](Run& r) { unmountLibraryPackage(r.ctx.state, r.ctx.game, r.services); }},
        {"delete", "名称  删除", 1, true, [](Run& r) { deleteLibraryPackage(r.ctx.state, r.ctx.game, r.services); }},
        {"assign", "名称 美化项  添加到美化项（界面UI、载入边框、守卫皮肤、载入背景、技能边框、大龙皮肤）", 2, true,
         [](Run& r) { assignToCategory(r.ctx.state, r.ctx.game, r.ctx.notice, *targetNamed(r.args[1])); }},
        {"unassign", "名称  卸载美化项", 1, true, [](Run& r) { unassignFromCategory(r.ctx.state, r.ctx.game, r.ctx.notice); }},
        {"picture", "名称 图片  添加美化项图片", 2, true,
         [](Run& r) { withChosenFile(r, r.args[1], refusalOfPicture, addItemPicture); }},
        {"stamp", "名称  添加时间", 1, true, [](Run& r) { stampNoteTime(r.ctx.state, r.ctx.game, r.ctx.notice); }},
        {"export", "名称  导出压缩包到桌面的“导出数据”", 1, true, [](Run& r) {
             // Only the desktop is exchanged, so that opening the export folder also prints where
             // the copy went. The name serves twice: it has selected the row and it ends the
             // printed path.
             ExportShown shown(r.desktop, r.args[0]);
             LibraryServices services{r.services.notice, r.services.files, shown, r.services.downloads,
                                      r.services.settings, {}};
             exportPackage(r.ctx.state, r.ctx.game, services);
         }},
        {"repair", "  修复挂接数据（删除索引 add.ini）", 0, false,
         [](Run& r) { repairLibraryIndex(r.ctx.state, r.ctx.game, r.ctx.notice); }},
        {"show", "名称  列出美化包里的文件和大小（同“查看内容”；--json 输出 JSON）", 1, true,
         [](Run& r) { printPackageFiles(r.ctx, libraryPackage(r.ctx.game, r.args[0]).path, r.args[0]); }},
        {"open-list", "  用关联的程序打开 ClientZips.txt", 0, false,
         [](Run& r) { openResourceList(r.ctx.game, r.services.desktop); }},
    };
    return list;
}

// Shared by the flag's declaration and the lookups in library(), so the spelling cannot differ
// between them.
constexpr const char* kFilterFlag = "--filter";

// The rows the filter lets through (every row without one), by their numbers in the list.
std::vector<int> rowsShown(const ListRows& rows, const std::optional<std::string>& filter) {
    std::vector<int> shown;
    // Rows count from 1 up to and including rowCount(). If only the third of three rows matches,
    // the result is {3}, not {1}.
    for (int row = 1; row <= rows.rowCount(); ++row)
        if (!filter || matchesPackageFilter(rows.cell(row, kNameColumn), *filter)) shown.push_back(row);
    return shown;
}

// Each row keeps its number in the whole list, filtered or not.
void printRows(const ListRows& rows, const std::optional<std::string>& filter) {
    const auto& columns = rows.columns();
    // Columns of width 0 are left out here and in the rows below; both tests must agree or the
    // headings would stand over the wrong cells.
    std::string header;
    for (const ListColumn& column : columns)
        if (column.width > 0) header += (header.empty() ? "" : " | ") + column.heading;
    std::cout << "    " << header << "\n";
    const std::vector<int> shown = rowsShown(rows, filter);
    for (const int row : shown) {
        std::string line;
        for (int column = 1; column <= rows.columnCount(); ++column) {
            // cell() counts columns from 1 while the vector counts from 0, hence the minus one.
            if (columns[static_cast<size_t>(column - 1)].width == 0) continue;
            line += (line.empty() ? "" : " | ") + rows.cell(row, column);
        }
        // Numbers below 10 get a leading space, so that 9 and 10 line up; from 100 on the text
        // moves one place to the right.
        std::cout << (row < 10 ? " " : "") << row << ". " << shownValue(line) << "\n";
    }
    // An empty list is reported as such even when a filter was given. Rows that exist but are not
    // shown can only come from a filter, so *filter holds a value in the second branch.
    if (rows.rowCount() == 0) std::cout << "    （没有美化包）\n";
    else if (shown.empty()) std::cout << "    （没有与“" << shownValue(*filter) << "”相符的美化包）\n";
}

// Uses the same selection as the text list, but writes no row numbers and no message for an empty
// result: packages is then an empty array.
void printRowsJson(const std::string& gameFolder, const ListRows& rows, const std::optional<std::string>& filter) {
    JsonWriter json;
    json.beginObject().field("game_folder", gameFolder).key("packages").beginArray();
    for (const int row : rowsShown(rows, filter)) {
        json.beginObject().field("name", rows.cell(row, kNameColumn)).field("state", rows.cell(row, kStateColumn));
        valueOrNull(json.key("category"), rows.cell(row, kLabelColumn));
        valueOrNull(json.key("note_time"), rows.cell(row, kNoteTimeColumn));
        json.endObject();
    }
    printJson(json.endArray().endObject());
}

// "缺少参数：文件" or "多余的参数：x" when the subcommand's arguments (after its name) are too few
// or too many; empty when they fit.
std::string argumentCountProblem(const Subcommand& sub, const std::vector<std::string>& arguments) {
    // arguments[0] is the subcommand's own name, so the vector must not be empty; with size 0 the
    // subtraction would wrap to a huge count.
    const std::size_t given = arguments.size() - 1;
    // Names the first surplus argument. For mount with two names, argumentCount is 1 and given is
    // 2, so arguments[2], the second name, is reported.
    if (given > sub.argumentCount) return "多余的参数：" + arguments[sub.argumentCount + 1];
    if (given == sub.argumentCount) return {};
    std::istringstream names(usageArguments(sub.usage));
    std::string name;
    std::string missing;
    // Skips the words whose arguments were given. For assign with only a package name, given is 1,
    // so the word at i = 0 is passed over and the one at i = 1 is listed as missing.
    for (std::size_t i = 0; names >> name; ++i)
        if (i >= given) missing += (missing.empty() ? "" : " ") + name;
    return "缺少参数：" + missing;
}

// Made from the table, so a new entry appears in the help without a second edit.
std::string usage() {
    std::string text = "[子命令] [--filter 文字] [--json]  不带子命令：列出简易挂载的美化包";
    for (const Subcommand& sub : subcommands()) text += "\n      library " + std::string(sub.name) + " " + sub.usage;
    return text;
}

int library(CliContext& ctx) {
    const Subcommand* sub = nullptr;
    if (!ctx.arguments.empty()) {
        for (const Subcommand& candidate : subcommands())
            if (ctx.arguments[0] == candidate.name) sub = &candidate;
        if (!sub) return ctx.fail(2, "未知子命令：" + ctx.arguments[0] + "\n用法：korvana library " + usage());
        const std::string arguments = usageArguments(sub->usage);
        // Narrowed to this subcommand before the first usageError call below.
        ctx.usageLine = "korvana library " + std::string(sub->name) + (arguments.empty() ? "" : " " + arguments);
        if (const std::string problem = argumentCountProblem(*sub, ctx.arguments); !problem.empty())
            return ctx.usageError(problem);
        if (wantsJson(ctx) && std::string(sub->name) != "show")
            return ctx.usageError("--json 只用于 library 和 library show");
        if (ctx.hasFlag(kFilterFlag)) return ctx.usageError("--filter 只用于列出美化包（korvana library --filter 文字）");
        // arguments[2] exists here because the count check has passed. A target that is not found
        // must be refused now, since the assign lambda dereferences targetNamed's result without
        // testing it.
        if (std::string(sub->name) == "assign" && !targetNamed(ctx.arguments[2]))
            return ctx.fail(2, "没有美化项“" + shownValue(ctx.arguments[2]) +
                                   "”：可用 界面UI、载入边框、守卫皮肤、载入背景、技能边框、大龙皮肤");
    }
    if (!ctx.prepareGameFolder()) return 1;
    WindowState& state = ctx.state;
    // As when the library tile is clicked: the view opens with the list loaded from the index.
    state.currentCategory.set(kLibraryCategory);
    loadLibraryList(state, ctx.game);
    // A filter can only reach this listing and the text one: with a subcommand the flag has been
    // refused above.
    if (!sub && wantsJson(ctx)) {
        printRowsJson(ctx.game.root(), state.libraryList, ctx.flagValue(kFilterFlag));
        return ctx.exitStatus();
    }
    if (!sub) {
        std::cout << "游戏路径：" << shownValue(ctx.game.root()) << "\n";
        printRows(state.libraryList, ctx.flagValue(kFilterFlag));
        return ctx.exitStatus();
    }
    const std::vector<std::string> args(ctx.arguments.begin() + 1, ctx.arguments.end());
    // Rows count from 1, so 0 means that no row has this name; of several with the same name the
    // first is taken. The mounting, deleting and similar handlers are not passed the name and
    // depend on this selection, which is why the list has to be loaded before it.
    if (sub->selectsRow && state.libraryList.selectFirstWithName(args[0]) == 0)
        return ctx.fail(1, "列表中没有“" + shownValue(args[0]) + "”（korvana library 列出所有美化包）");
    // Fills the dialog's place for subcommands that take no file; withChosenFile puts its own
    // dialog there for add and picture.
    GivenFile noDialog({}, ctx.notice, refusalOfMissing);
    ConsoleDesktop desktop(ctx.notice);
    TerminalDownloads downloads(ctx);
    LibraryServices services{ctx.notice, noDialog, desktop, downloads, ctx.settings, {}};
    Run run{ctx, services, desktop, args};
    // The lambdas return nothing, so the outcome is read from the context afterwards.
    sub->run(run);
    return ctx.exitStatus();
}

int about(CliContext& ctx) {
    // Exactly one argument counts. None, or two and more, leave what empty, which matches no word
    // and ends in the usage message.
    const std::string what = ctx.arguments.size() == 1 ? ctx.arguments[0] : std::string();
    if (what == "help") showHelp(ctx.notice);
    else if (what == "summary") showUpdateSummary(ctx.notice);
    else if (what == "author") showAuthor(ctx.notice, ctx.settings);
    else if (what == "submit-background") showSubmitBackgroundNote(ctx.notice, ctx.settings);
    else
        return ctx.fail(2, "用法：korvana about help|summary|author|submit-background");
    return 0;
}

}  // namespace

std::vector<CliCommand> libraryCommands() {
    return {
        {"library",
         usage(),
         {{kFilterFlag, "只列出名称含有这段文字（英文字母不分大小写），或拼音全拼、首字母以它开头的美化包", "文字"},
          jsonFlag()},
         library},
        {"about", "help|summary|author|submit-background  帮助、更新摘要、作者、提交背景的说明", {}, about},
    };
}

}  // namespace korvana
