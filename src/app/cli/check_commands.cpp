/*
 * Checks the game folder's records against its files, lists the files that mounted packages share
 * and lists the contents of one package. The handlers ready the game folder through the context
 * before reading its state, then print text or, with the JSON flag, a single document. Their
 * return values become exit statuses: 2 for a wrong command line, 1 for findings or a failure, 0
 * otherwise. A repair that runs is judged by a second check made after it.
 */
#include "app/cli/check_commands.h"

#include <algorithm>
#include <iostream>

#include "app/cli/json_output.h"
#include "app/cli/mount_commands.h"
#include "game/catalogue.h"
#include "game/package_contents.h"
#include "library/folder_check.h"
#include "library/package_names.h"
#include "platform/fs/files.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

void printReport(const StateCheck& check) {
    std::cout << shownLines(stateCheckReport(check)) << "\n";
}

// The game's own missing archives are never repaired: after a repair only they may be left.
bool onlyTheGamesOwnLeft(const StateCheck& check) {
    // Also true for an empty list, so a repair that cleared everything takes the same path as one
    // that left just these archives.
    return std::all_of(check.findings.begin(), check.findings.end(),
                       [](const Finding& f) { return f.kind == FindingKind::GameArchiveMissing; });
}

// The exit status of a repair that left the findings of left: 1, with them as the reason its log
// line gives, unless only the game's own are left.
int statusAfterRepair(CliContext& ctx, const StateCheck& left) {
    // An error already shown decides first: the status is 1 even when the check finds nothing
    // left.
    if (ctx.notice.sawError()) return 1;
    if (onlyTheGamesOwnLeft(left)) return ctx.exitStatus();
    ctx.notice.noteFailure(stateCheckReport(left));
    return 1;
}

// These strings are the values of kind in the JSON output, so renaming one changes what its
// readers must match. Without a default case, a compiler with enum warnings on can point out an
// enumerator that has no name here.
const char* findingKindName(FindingKind kind) {
    switch (kind) {
    case FindingKind::LostListing: return "lost_listing";
    case FindingKind::BrokenMountedFile: return "broken_mounted_file";
    case FindingKind::DanglingLine: return "dangling_line";
    case FindingKind::UnrecordedLine: return "unrecorded_line";
    case FindingKind::OrphanFile: return "orphan_file";
    case FindingKind::IndexEntryWithoutFile: return "index_entry_without_file";
    case FindingKind::FileWithoutIndexEntry: return "file_without_index_entry";
    case FindingKind::TornIndexEntry: return "torn_index_entry";
    case FindingKind::Leftover: return "leftover";
    case FindingKind::GameArchiveMissing: return "game_archive_missing";
    case FindingKind::UnfinishedAssignment: return "unfinished_assignment";
    case FindingKind::UnfinishedLook: return "unfinished_look";
    }
    return "";
}

const char* repairKindName(RepairKind kind) {
    switch (kind) {
    case RepairKind::Relist: return "relist";
    case RepairKind::Recopy: return "recopy";
    case RepairKind::RestoreLibraryFile: return "restore_library_file";
    case RepairKind::ClearRecord: return "clear_record";
    case RepairKind::DropLine: return "drop_line";
    case RepairKind::FixIndexEntry: return "fix_index_entry";
    case RepairKind::AddToIndex: return "add_to_index";
    case RepairKind::RemoveAfterAsking: return "remove_after_asking";
    case RepairKind::FinishLook: return "finish_look";
    case RepairKind::None: return "none";
    }
    return "";
}

// Writes one JSON array as a value, so the caller must have just written its key. Packages a and b
// sharing x become [{"packages":["a","b"],"paths":["x"]}]; no groups give [].
void writeConflicts(JsonWriter& json, const std::vector<ConflictGroup>& groups) {
    json.beginArray();
    for (const ConflictGroup& group : groups) {
        json.beginObject().key("packages").beginArray();
        for (const std::string& package : group.packages) json.value(package);
        json.endArray().key("paths").beginArray();
        for (const std::string& path : group.paths) json.value(path);
        json.endArray().endObject();
    }
    json.endArray();
}

int printCheckJson(CliContext& ctx, const StateCheck& found) {
    JsonWriter json;
    json.beginObject().field("game_folder", ctx.game.root()).key("findings").beginArray();
    for (const Finding& f : found.findings)
        json.beginObject()
            .field("kind", findingKindName(f.kind))
            .field("text", f.text)
            .field("repair", repairKindName(f.repair))
            .field("repair_text", f.repairText)
            .endObject();
    json.endArray().field("lost_after_update", found.lostAfterUpdate).field("repairable", found.repairable());
    writeConflicts(json.key("conflicts"), found.conflicts);
    printJson(json.endObject());
    return found.findings.empty() ? 0 : 1;
}

int check(CliContext& ctx) {
    // A repair tells what it does as notices: its outcome is no document.
    if (!ctx.flagsAgree(kJsonFlagName, "--repair")) return 2;
    // Comes after the flag test, so contradictory flags end with 2 before the game folder is
    // touched.
    if (!ctx.prepareGameFolder()) return 1;
    // Has to return before the first line of text is printed: anything else on standard output
    // would spoil the document for a JSON parser.
    if (wantsJson(ctx)) return printCheckJson(ctx, checkGameState(ctx.state, ctx.game));
    std::cout << "游戏路径：" << shownValue(ctx.game.root()) << "\n";
    const StateCheck found = checkGameState(ctx.state, ctx.game);
    printReport(found);
    if (!ctx.hasFlag("--repair")) return found.findings.empty() ? 0 : 1;
    // With nothing to repair, the first findings are also the final ones, so no second check is
    // made.
    if (!found.repairable()) return statusAfterRepair(ctx, found);
    repairGameState(ctx.state, ctx.game, ctx.notice);
    // Checked afresh, because found still describes the folder as it was before the repair, and a
    // removal the user declined leaves its finding in place.
    const StateCheck left = checkGameState(ctx.state, ctx.game);
    if (!left.findings.empty()) {
        std::cout << "修复后：\n";
        printReport(left);
    }
    return statusAfterRepair(ctx, left);
}

// Shared files are information, not a failure: the status is 0 with or without groups, and 1 when
// the game folder cannot be prepared.
int conflicts(CliContext& ctx) {
    if (!ctx.prepareGameFolder()) return 1;
    const auto groups = findConflicts(mountedPackages(ctx.game, libraryPackageNamer(ctx.state, ctx.game)));
    if (wantsJson(ctx)) {
        JsonWriter json;
        writeConflicts(json.beginObject().key("conflicts"), groups);
        printJson(json.endObject());
        return 0;
    }
    if (groups.empty()) {
        std::cout << "已挂载的美化包之间没有相同的文件\n";
        return 0;
    }
    std::cout << "已挂载的美化包中有相同的文件（按资源列表的顺序，也是游戏读取它们的顺序）：\n";
    for (const ConflictGroup& group : groups) {
        std::string names;
        for (const std::string& package : group.packages) names += (names.empty() ? "" : "、") + ("“" + package + "”");
        std::cout << shownValue(names) << "：" << group.paths.size() << " 个相同文件\n";
        for (const std::string& path : group.paths) std::cout << "    " << shownValue(path) << "\n";
    }
    return 0;
}

int show(CliContext& ctx) {
    // Counts its own arguments, as it is registered without the withoutArguments wrapper. A wrong
    // count leaves the pointer null and keeps arguments[0] from being read, so it ends in the same
    // usage message as an unknown category.
    const Category* category = ctx.arguments.size() == 2 ? categoryNamed(ctx.arguments[0]) : nullptr;
    if (!category || category->kind == CategoryKind::Library)
        return ctx.fail(2, "用法：korvana show 分类 项（korvana categories 列出分类）");
    if (!ctx.prepareGameFolder()) return 1;
    const std::string& item = ctx.arguments[1];
    const auto items = itemList(ctx.state, *category)->items();
    // The name must be in the category's own list before a package path is made from it; one
    // outside the list ends with 2, like other command-line mistakes.
    if (std::find(items.begin(), items.end(), item) == items.end()) return ctx.fail(2, noSuchItemText(*category, item));
    return printPackageFiles(ctx, packageFileOf(ctx.game, *category, item), item);
}

}  // namespace

int printPackageFiles(CliContext& ctx, const std::optional<FilePath>& package, const std::string& label) {
    // No path at all and a path without a file end alike; the label stands in when there is no
    // path to name.
    if (!package || !fileExists(*package)) {
        tell(ctx.notice, "美化包不存在：" + shownValue(package ? package->string() : label), NoticeIcon::Error);
        return 1;
    }
    const auto files = packageFiles(*package);
    if (!files) {
        tell(ctx.notice, shownValue(package->string()) + " 不是可读的 ZIP 文件", NoticeIcon::Error);
        return 1;
    }
    if (wantsJson(ctx)) {
        JsonWriter json;
        json.beginObject().field("name", label).field("package", package->string()).key("files").beginArray();
        std::int64_t total = 0;
        for (const PackageFile& file : *files) {
            json.beginObject().field("path", file.name).field("size", file.size).endObject();
            total += file.size;
        }
        printJson(json.endArray().field("total_size", total).endObject());
        return 0;
    }
    std::cout << shownValue(packageFilesHeading(label, *files)) << "\n";
    for (const std::string& line : packageFileLines(*files)) std::cout << shownValue(line) << "\n";
    return 0;
}

std::vector<CliCommand> checkCommands() {
    // Two blanks end the argument part of a usage text: usageArguments cuts there, so a usage
    // error of conflicts shows just [--json]. Each flag must be listed with its command, because
    // runCommand refuses unlisted words that start with two dashes.
    return {
        {"check",
         "[--repair|--json]  检查资源列表、into.ini、美化包库与 Game\\Korvana 是否一致，并列出已挂载美化包中的相同文件"
         "（没有问题时退出码为 0）；--repair 修复找到的问题（删除文件前询问，--yes 同意）",
         {{"--repair", "修复找到的问题；删除文件前询问（--yes 同意，--no 或没有终端时不删除，退出码 1）"}, jsonFlag()},
         withoutArguments(check)},
        {"conflicts", "[--json]  列出已挂载的美化包中相同的文件，按资源列表的顺序", {jsonFlag()},
         withoutArguments(conflicts)},
        {"show", "分类 项 [--json]  列出分类中这一项的美化包里的文件和大小", {jsonFlag()}, show},
    };
}

}  // namespace korvana
