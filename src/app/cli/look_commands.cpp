#include "app/cli/look_commands.h"

#include <iostream>
#include <map>

#include "app/cli/command_line.h"
#include "library/looks.h"
#include "platform/fs/files.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

constexpr const char* kLookUsage =
    "look save 名称 | list | show 名称 | apply 名称 | rename 旧名称 新名称 | delete 名称  方案：保存、列出、查看、"
    "应用、改名、删除";

// The number of names each subcommand takes.
const std::map<std::string, std::size_t> kSubcommands = {{"save", 1},  {"list", 0},   {"show", 1},
                                                         {"apply", 1}, {"rename", 2}, {"delete", 1}};

std::string inQuotesShown(const std::string& name) { return "“" + shownValue(name) + "”"; }

// The look's lines, each shown escaped, after indent.
void printLook(const Look& look, const std::string& indent) {
    const std::string text = lookText(look);
    for (const std::string_view line : splitLines(text))
        if (!line.empty()) std::cout << indent << shownValue(line) << "\n";
}

int saveCurrent(CliContext& ctx, const std::string& name) {
    if (!isUsableLookName(name)) return ctx.fail(1, "无效的方案名称：" + shownValue(name));
    const auto names = lookNames(ctx.game);
    if (std::find(names.begin(), names.end(), name) != names.end() &&
        !ask(ctx.notice, "方案" + inQuotesShown(name) + "已存在，是否用现在挂载的替换它？", NoticeIcon::Question))
        return ctx.exitStatus();
    const Look look = currentLook(ctx.state, ctx.game);
    const IoResult saved = [&] {
        const FileWork work(ctx.game);
        return saveLook(work, name, look);
    }();
    if (!saved) return ctx.fail(1, "保存方案失败：" + ioErrorText(saved));
    std::cout << "方案已保存：" << shownValue(name) << "\n";
    printLook(look, "  ");
    return 0;
}

int listLooks(CliContext& ctx) {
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
    if (!look) return ctx.fail(1, "没有名为" + inQuotesShown(name) + "的方案");
    if (const auto missing = missingForLook(ctx.state, ctx.game, *look); !missing.empty()) {
        const std::string question = "方案" + inQuotesShown(name) + "需要的以下美化包不存在：\r\n" + joined(missing, "\r\n") +
                                     "\r\n是否不挂载它们，继续应用？";
        if (!ask(ctx.notice, question, NoticeIcon::Question)) return ctx.exitStatus();
    }
    const IoResult applied = [&] {
        const FileWork work(ctx.game);
        return applyLook(ctx.state, work, *look, {});
    }();
    if (!applied) return ctx.fail(1, "应用方案失败：" + ioErrorText(applied));
    tell(ctx.notice, "方案已应用：" + name, NoticeIcon::Information);
    return ctx.exitStatus();
}

int renameOrDelete(CliContext& ctx, const std::string& sub) {
    const std::string& name = ctx.arguments[1];
    if (sub == "delete" && !ask(ctx.notice, "确定要删除方案" + inQuotesShown(name) + "吗？", NoticeIcon::Question))
        return ctx.exitStatus();
    if (sub == "rename" && !isUsableLookName(ctx.arguments[2]))
        return ctx.fail(1, "无效的方案名称：" + shownValue(ctx.arguments[2]));
    const IoResult done = [&] {
        const FileWork work(ctx.game);
        return sub == "delete" ? deleteLook(work, name) : renameLook(work, name, ctx.arguments[2]);
    }();
    if (done.error == ENOENT || done.error == EINVAL) return ctx.fail(1, "没有名为" + inQuotesShown(name) + "的方案");
    if (done.error == EEXIST) return ctx.fail(1, "已有名为" + inQuotesShown(ctx.arguments[2]) + "的方案");
    if (!done) return ctx.fail(1, (sub == "delete" ? "删除方案失败：" : "方案改名失败：") + ioErrorText(done));
    std::cout << (sub == "delete" ? "方案已删除：" + shownValue(name)
                                  : "方案已改名：" + shownValue(name) + " → " + shownValue(ctx.arguments[2]))
              << "\n";
    return 0;
}

int look(CliContext& ctx) {
    if (ctx.arguments.empty()) return ctx.usageError("缺少子命令");
    const std::string sub = ctx.arguments[0];
    const auto known = kSubcommands.find(sub);
    if (known == kSubcommands.end()) return ctx.usageError("未知的子命令：" + shownValue(sub));
    if (ctx.arguments.size() - 1 > known->second) return ctx.usageError("多余的参数：" + shownValue(ctx.arguments.back()));
    if (ctx.arguments.size() - 1 < known->second) return ctx.usageError("缺少方案名称");
    if (!ctx.prepareGameFolder()) return 1;
    if (sub == "save") return saveCurrent(ctx, ctx.arguments[1]);
    if (sub == "list") return listLooks(ctx);
    if (sub == "apply") return applyNamed(ctx, ctx.arguments[1]);
    if (sub == "show") {
        const auto found = readLook(ctx.game, ctx.arguments[1]);
        if (!found) return ctx.fail(1, "没有名为" + inQuotesShown(ctx.arguments[1]) + "的方案");
        printLook(*found, "");
        return 0;
    }
    return renameOrDelete(ctx, sub);
}

}  // namespace

std::vector<CliCommand> lookCommands() { return {{"look", kLookUsage, {}, look}}; }

}  // namespace korvana
