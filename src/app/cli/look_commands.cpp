/*
 * Saves, lists, shows, applies, renames, deletes and shares looks, which are named records of
 * category items and library packages. look() checks the subcommand, its argument count and its
 * flags, and only then prepares the game folder and passes control to the function for the task.
 * Those functions index ctx.arguments without testing its size, so they depend on these checks.
 * Saving, applying, renaming and deleting each hold a FileWork for the change alone and report the
 * result after it has ended.
 */
#include "app/cli/look_commands.h"

#include <iostream>
#include <map>

#include "app/cli/command_line.h"
#include "app/cli/json_output.h"
#include "game/mount_state.h"
#include "library/look_archive.h"
#include "library/folder_survey.h"
#include "library/looks.h"
#include "platform/fs/files.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

constexpr const char* kLookUsage =
    "save 名称 | list [--json] | show 名称 [--json] | apply 名称 | rename 旧名称 新名称 | delete 名称 | "
    "export 名称 文件 | import 文件 [名称] [--apply]  方案：保存、列出、查看、应用、改名、删除、导出为一个文件、从文件导入";
constexpr const char* kApplyFlagName = "--apply";

// The arguments each subcommand takes: at least, at most.
const std::map<std::string, std::pair<std::size_t, std::size_t>> kSubcommands = {
    {"save", {1, 1}},   {"list", {0, 0}},   {"show", {1, 1}},   {"apply", {1, 1}},
    {"rename", {2, 2}}, {"delete", {1, 1}}, {"export", {2, 2}}, {"import", {1, 2}}};

// The look's lines, each shown escaped, after indent.
void printLook(const Look& look, const std::string& indent) {
    // The loop works on views of the lines, so the text is kept in a local that outlives it.
    const std::string text = lookText(look);
    for (const std::string_view line : splitLines(text))
        if (!line.empty()) std::cout << indent << shownValue(line) << "\n";
}

int saveCurrent(CliContext& ctx, const std::string& name) {
    if (!isUsableLookName(name)) return ctx.fail(1, "无效的方案名称：" + shownValue(name));
    const auto names = lookNames(ctx.game);
    // The question is asked only when the name is already taken; a No returns before anything is
    // written, and the stored look stays.
    if (std::find(names.begin(), names.end(), name) != names.end() &&
        !ask(ctx.notice, "方案" + inQuotes(shownValue(name)) + "已存在，是否用现在挂载的替换它？", NoticeIcon::Question))
        return ctx.exitStatus();
    const Look look = currentLook(ctx.state, ctx.game);
    // The lambda bounds the life of the FileWork: it is gone as soon as the look is written,
    // before success or failure is printed.
    const IoResult saved = [&] {
        const FileWork work(ctx.game);
        return saveLook(work, name, look);
    }();
    if (!saved) return ctx.fail(1, "保存方案失败：" + ioErrorText(saved));
    std::cout << "方案已保存：" << shownValue(name) << "\n";
    printLook(look, "  ");
    return 0;
}

// The look's items (null at the default) and its library packages in list order.
void writeLookJson(JsonWriter& json, const Look& look) {
    json.key("items").beginObject();
    // Goes through the fixed keys and not through look.items, so each key is written, in the same
    // order for every look, even when the look has no item for it.
    for (const char* key : kCategoryKeys) {
        const auto item = look.items.find(key);
        valueOrNull(json.key(key), item == look.items.end() ? std::string() : item->second);
    }
    json.endObject().key("packages").beginArray();
    // look.lines mixes item keys with package names. An entry that is a key of look.items has been
    // written under items already, so only the rest are packages.
    for (const std::string& entry : look.lines)
        if (look.items.count(entry) == 0) json.value(entry);
    json.endArray();
}

int listLooksJson(CliContext& ctx) {
    // Taken once and compared with each saved look, so two saved looks with equal content are both
    // marked as applied.
    const Look now = currentLook(ctx.state, ctx.game);
    JsonWriter json;
    json.beginObject().key("looks").beginArray();
    for (const std::string& name : lookNames(ctx.game)) {
        const auto look = readLook(ctx.game, name);
        // A look that cannot be read is left out of the JSON, whereas the text list still prints
        // its name, without lines.
        if (!look) continue;
        json.beginObject().field("name", name).field("applied", *look == now);
        writeLookJson(json, *look);
        json.endObject();
    }
    printJson(json.endArray().endObject());
    return ctx.exitStatus();
}

int listLooks(CliContext& ctx) {
    if (wantsJson(ctx)) return listLooksJson(ctx);
    const Look now = currentLook(ctx.state, ctx.game);
    const auto names = lookNames(ctx.game);
    if (names.empty()) std::cout << "还没有保存的方案（korvana look save 名称）\n";
    for (const std::string& name : names) {
        const auto look = readLook(ctx.game, name);
        std::cout << shownValue(name) << (look && *look == now ? "  （当前）" : "") << "\n";
        if (look) printLook(*look, "  ");
    }
    return 0;
}

int applyNamed(CliContext& ctx, const std::string& name) {
    const auto look = readLook(ctx.game, name);
    if (!look) return ctx.fail(1, "没有名为" + inQuotes(shownValue(name)) + "的方案");
    // Missing parts do not stop the command: a Yes applies the look all the same, a No leaves
    // before any change.
    if (const auto missing = missingForLook(ctx.state, ctx.game, *look); !missing.empty()) {
        if (!ask(ctx.notice, missingForLookQuestion(shownValue(name), missing), NoticeIcon::Question))
            return ctx.exitStatus();
    }
    const IoResult applied = [&] {
        const FileWork work(ctx.game);
        return applyLook(ctx.state, work, *look, {});
    }();
    if (!applied) return ctx.fail(1, "应用方案失败：" + ioErrorText(applied));
    tell(ctx.notice, "方案已应用：" + name, NoticeIcon::Information);
    return ctx.exitStatus();
}

// Handles both because they share their error cases. arguments[1] is the existing look in either
// case; arguments[2] is there only for rename, whose count in kSubcommands is two.
int renameOrDelete(CliContext& ctx, const std::string& sub) {
    const std::string& name = ctx.arguments[1];
    if (sub == "delete" && !ask(ctx.notice, "确定要删除方案" + inQuotes(shownValue(name)) + "吗？", NoticeIcon::Question))
        return ctx.exitStatus();
    // Checked before the work starts, so that an EINVAL from it can be put down to the old name
    // below.
    if (sub == "rename" && !isUsableLookName(ctx.arguments[2]))
        return ctx.fail(1, "无效的方案名称：" + shownValue(ctx.arguments[2]));
    const IoResult done = [&] {
        const FileWork work(ctx.game);
        return sub == "delete" ? deleteLook(work, name) : renameLook(work, name, ctx.arguments[2]);
    }();
    // The particular errors come before the general test, which would otherwise report them as
    // plain failures.
    if (done.error == ENOENT || done.error == EINVAL) return ctx.fail(1, "没有名为" + inQuotes(shownValue(name)) + "的方案");
    if (done.error == EEXIST) return ctx.fail(1, "已有名为" + inQuotes(shownValue(ctx.arguments[2])) + "的方案");
    if (!done) return ctx.fail(1, (sub == "delete" ? "删除方案失败：" : "方案改名失败：") + ioErrorText(done));
    std::cout << (sub == "delete" ? "方案已删除：" + shownValue(name)
                                  : "方案已改名：" + shownValue(name) + " → " + shownValue(ctx.arguments[2]))
              << "\n";
    return 0;
}

int showNamed(CliContext& ctx, const std::string& name) {
    const auto found = readLook(ctx.game, name);
    if (!found) return ctx.fail(1, "没有名为" + inQuotes(shownValue(name)) + "的方案");
    if (wantsJson(ctx)) {
        JsonWriter json;
        json.beginObject().field("name", name);
        writeLookJson(json, *found);
        printJson(json.endObject());
        return 0;
    }
    printLook(*found, "");
    return 0;
}

int exportNamed(CliContext& ctx) {
    const std::string file = absolutePathText(ctx.arguments[2]);
    // An outcome other than Done becomes status 1 without a message here, since exportLook has
    // been given the notice to report through.
    const LookShareOutcome outcome = exportLook(ctx.state, ctx.game, ctx.notice, ctx.arguments[1], file);
    return outcome == LookShareOutcome::Done ? ctx.exitStatus() : 1;
}

int importFile(CliContext& ctx) {
    const std::string file = absolutePathText(ctx.arguments[1]);
    // Without a second argument no name is passed on, and the choice is left to importLook.
    const std::optional<std::string> name =
        ctx.arguments.size() > 2 ? std::optional(ctx.arguments[2]) : std::nullopt;
    const ApplyAfterImport apply = ctx.hasFlag(kApplyFlagName) ? ApplyAfterImport::Always : ApplyAfterImport::Ask;
    const LookImport imported = importLook(ctx.state, ctx.game, ctx.notice, {}, file, name, apply);
    if (imported.outcome != LookShareOutcome::Done) return 1;
    // Imported is done: a No to applying it afterwards leaves a look that is there, not applied.
    return ctx.notice.sawError() ? 1 : 0;
}

// A usage error of the subcommand's arguments and flags; empty when they fit.
std::string usageProblem(const CliContext& ctx, const std::string& sub, std::pair<std::size_t, std::size_t> counts) {
    // arguments[0] is the subcommand, which look() has made sure of; on an empty vector the
    // subtraction would wrap.
    const std::size_t given = ctx.arguments.size() - 1;
    // Names the last argument, not the first surplus one: show with a, b and c reports c.
    if (given > counts.second) return "多余的参数：" + shownValue(ctx.arguments.back());
    // import needs only a file, so a missing argument is that file. export with one argument has
    // its name and lacks the file. In the other cases a look's name is missing, as in rename with
    // only the old one.
    if (given < counts.first)
        return sub == "import" ? "缺少文件" : sub == "export" && given == 1 ? "缺少文件" : "缺少方案名称";
    if (wantsJson(ctx) && sub != "list" && sub != "show") return "--json 只用于 look list 和 look show";
    if (ctx.hasFlag(kApplyFlagName) && sub != "import") return "--apply 只用于 look import";
    return {};
}

int look(CliContext& ctx) {
    if (ctx.arguments.empty()) return ctx.usageError("缺少子命令");
    const std::string sub = ctx.arguments[0];
    const auto known = kSubcommands.find(sub);
    if (known == kSubcommands.end()) return ctx.usageError("未知的子命令：" + shownValue(sub));
    if (const std::string problem = usageProblem(ctx, sub, known->second); !problem.empty())
        return ctx.usageError(problem);
    if (!ctx.prepareGameFolder()) return 1;
    if (sub == "save") return saveCurrent(ctx, ctx.arguments[1]);
    if (sub == "list") return listLooks(ctx);
    if (sub == "apply") return applyNamed(ctx, ctx.arguments[1]);
    if (sub == "show") return showNamed(ctx, ctx.arguments[1]);
    if (sub == "export") return exportNamed(ctx);
    if (sub == "import") return importFile(ctx);
    // Only rename and delete are left, because words not in kSubcommands were refused above. A
    // subcommand added to that table needs its own line before this one, or it would be treated as
    // a rename.
    return renameOrDelete(ctx, sub);
}

}  // namespace

std::vector<CliCommand> lookCommands() {
    return {{"look",
             kLookUsage,
             {jsonFlag(), {kApplyFlagName, "look import：导入后直接应用方案，不再询问"}},
             look}};
}

}  // namespace korvana
