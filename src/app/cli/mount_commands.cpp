/*
 * Lists the categories and their items, mounts or restores an item, resets the configuration and
 * deletes installed packages from the terminal. categoryArgument turns the first word into an
 * entry of the category table; mount and restore then share runWorker, which sets the current
 * category and the list's index before it calls the handler, as the handler takes its choice from
 * that state. Exit statuses after handlers come from statusAfter. ResetAnswers stands between the
 * reset handler and the console to answer the second question from a flag.
 */
#include "app/cli/mount_commands.h"

#include <algorithm>
#include <iostream>

#include "app/cli/json_output.h"
#include "app/cli/net_commands.h"
#include "game/catalogue.h"
#include "game/category_mount.h"
#include "game/mount_state.h"
#include "game/restore.h"
#include "library/library_index.h"
#include "library/package_names.h"
#include "library/restore_points.h"
#include "platform/desktop/environment.h"
#include "platform/fs/files.h"

namespace korvana {
namespace {

// reset's questions: the first goes to the console as usual (--yes / --no), the second ("only
// Korvana's lines?") is answered by --only-ours / --all, else asked on the terminal.
class ResetAnswers : public Notice {
public:
    ResetAnswers(ConsoleNotice& console, std::optional<bool> onlyOurs) : console_(console), onlyOurs_(onlyOurs) {}
    int showNotice(const std::string& text, NoticeIcon icon, NoticeButtons buttons,
                   const std::optional<std::string>& title) override {
        // The counter sits behind the button test, so plain notices pass through uncounted. The
        // first question makes it 1 and goes to the console, the second makes it 2 and is handled
        // below, and a third would go to the console again.
        if (buttons != NoticeButtons::YesNo || ++questions_ != 2) return console_.showNotice(text, icon, buttons, title);
        // A fresh console without a preset answer, so that a --yes or --no meant for the first
        // question does not answer this one as well.
        if (!onlyOurs_) return ConsoleNotice(std::nullopt).showNotice(text, icon, buttons, title);
        return console_.answerQuestion(text, title, *onlyOurs_, *onlyOurs_ ? "--only-ours：是" : "--all：否");
    }

private:
    ConsoleNotice& console_;
    std::optional<bool> onlyOurs_;
    int questions_ = 0;
};

// Leaves out the same kinds as categoryArgument refuses, so the message offers only names that
// would be accepted; the two conditions have to be changed together.
std::string categoryNames(bool listKindOnly) {
    std::string names;
    for (const Category& c : categoryTable()) {
        if (c.kind == CategoryKind::Library || (listKindOnly && c.kind != CategoryKind::List)) continue;
        names += (names.empty() ? "" : "、") + std::string(c.name);
    }
    return names;
}

// The built-in category named by the command's first argument, or null after a usage message.
const Category* categoryArgument(CliContext& ctx, bool listKindOnly) {
    // listKindOnly is set by restore, which works only on categories mounted in the resource list.
    // On null the usage message has been given, and callers just return 2.
    const Category* category = ctx.arguments.empty() ? nullptr : categoryNamed(ctx.arguments[0]);
    if (!category || category->kind == CategoryKind::Library ||
        (listKindOnly && category->kind != CategoryKind::List)) {
        ctx.fail(2, "请给出分类：" + categoryNames(listKindOnly));
        return nullptr;
    }
    return category;
}

}  // namespace

// Matches a name, an entry key or a tile number; the first hit in table order wins. Empty entry
// keys are not compared, or an empty word would match a category without a key. The number is
// compared as text, so 3 finds tile 3 and 03 does not.
const Category* categoryNamed(const std::string& word) {
    for (const Category& c : categoryTable())
        if (word == c.name || (!c.entryKey.empty() && word == c.entryKey) || word == std::to_string(c.tile)) return &c;
    return nullptr;
}

std::string noSuchItemText(const Category& category, const std::string& item) {
    return "分类“" + std::string(category.name) + "”中没有“" + shownValue(item) + "”（korvana items " +
           std::string(category.name) + " 列出所有项）";
}

namespace {

// The exit status after a handler: 1 without a game folder (the handler has said so).
int statusAfter(CliContext& ctx) { return ctx.game.root().empty() ? 1 : ctx.exitStatus(); }

const char* kindName(CategoryKind kind) {
    switch (kind) {
    case CategoryKind::List: return "list";
    case CategoryKind::Extract: return "extract";
    case CategoryKind::Library: return "library";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

int printCategoriesJson() {
    JsonWriter json;
    json.beginArray();
    for (const Category& c : categoryTable()) {
        json.beginObject().field("number", c.tile).field("name", c.name);
        valueOrNull(json.key("entry_key"), std::string(c.entryKey));
        json.field("tile_words", c.tileWords).field("kind", kindName(c.kind));
        // The library category has neither field, so a reader of the JSON must not expect them in
        // each record.
        if (c.kind != CategoryKind::Library) json.field("list_name", c.listName).field("item_count", c.fixedItems.size());
        json.endObject();
    }
    printJson(json.endArray());
    return 0;
}

int categories(CliContext& ctx) {
    if (wantsJson(ctx)) return printCategoriesJson();
    for (const Category& c : categoryTable()) {
        std::cout << c.tile << "  " << c.name;
        // The entry key is printed only when it is a different word from the name.
        if (!c.entryKey.empty() && c.entryKey != c.name) std::cout << " / " << c.entryKey;
        std::cout << "（" << c.tileWords << "）";
        if (c.kind == CategoryKind::Library)
            std::cout << "  用户美化包库\n";
        else
            std::cout << "  " << c.listName << "，" << c.fixedItems.size() << " 项，"
                      << (c.kind == CategoryKind::List ? "挂载到资源列表" : "解压到游戏目录") << "\n";
    }
    return 0;
}

int items(CliContext& ctx) {
    const Category* category = categoryArgument(ctx, false);
    if (!category) return 2;
    if (!ctx.prepareGameFolder()) return 1;
    // Fetched after prepareGameFolder, since the folder's library packages join the lists there.
    const OptionList& list = *itemList(ctx.state, *category);
    const auto present = [](const std::optional<std::filesystem::path>& file) {
        return file && fileExists(*file) ? "有" : "无";
    };
    // Read once for the whole listing. Empty means that no item is recorded as mounted, and the
    // loops test for that so that an item with an empty text is not marked.
    const std::string mounted = mountedItemOf(readMountStateFile(ctx.game), category->entryKey);
    if (wantsJson(ctx)) {
        JsonWriter json;
        json.beginObject().field("category", category->name).key("items").beginArray();
        for (int i = 0; i < list.count(); ++i) {
            const std::string item = list.itemText(i);
            const auto package = packageFileOf(ctx.game, *category, item);
            const auto preview = previewFileOf(ctx.game, *category, item);
            // Numbers shown to the user start at 1, while the list's own index starts at 0; the
            // text listing below does the same.
            json.beginObject().field("number", i + 1).field("name", item)
                .field("package", package && fileExists(*package)).field("preview", preview && fileExists(*preview))
                .field("mounted", !mounted.empty() && item == mounted).endObject();
        }
        printJson(json.endArray().endObject());
        return 0;
    }
    for (int i = 0; i < list.count(); ++i) {
        const std::string item = list.itemText(i);
        std::cout << i + 1 << ". " << shownValue(item) << "  美化包：" << present(packageFileOf(ctx.game, *category, item))
                  << "  预览：" << present(previewFileOf(ctx.game, *category, item))
                  << (!mounted.empty() && item == mounted ? "  （已挂载）" : "") << "\n";
    }
    return 0;
}

int runWorker(CliContext& ctx, const Category& category, const std::string& item) {
    // First: the folder's library packages join the lists, so that they can be chosen too.
    if (!ctx.prepareGameFolder()) return 1;
    OptionList& list = *itemList(ctx.state, category);
    const auto all = list.items();
    // The item has to match in full. Its position in items() is used as the list's index, and of
    // equal texts the first is chosen.
    const auto it = std::find(all.begin(), all.end(), item);
    if (it == all.end()) return ctx.fail(2, noSuchItemText(category, item));
    // The handler is not given the category or the item, so both have to be set in the state
    // before the call.
    ctx.state.currentCategory.set(std::string(category.name));
    list.setCurrentIndex(static_cast<int>(it - all.begin()));
    TerminalDownloads downloads(ctx);
    mountCategoryItem(ctx.state, ctx.game, ctx.notice, downloads, libraryPackageNamer(ctx.state, ctx.game));
    // Downloads begun by the handler must have ended before the status is read, or their errors
    // would not count in it; downloads also goes out of scope on return.
    downloads.wait();
    return statusAfter(ctx);
}

int mount(CliContext& ctx) {
    const Category* category = categoryArgument(ctx, false);
    if (!category) return 2;
    if (ctx.arguments.size() != 2) return ctx.fail(2, "用法：korvana mount 分类 项");
    return runWorker(ctx, *category, ctx.arguments[1]);
}

int restore(CliContext& ctx) {
    const Category* category = categoryArgument(ctx, true);
    if (!category) return 2;
    // Restoring is mounting the category's restoreItem, so that text has to be among the list's
    // items or runWorker reports it as unknown.
    return runWorker(ctx, *category, std::string(category->restoreItem));
}

int reset(CliContext& ctx) {
    if (!ctx.flagsAgree("--only-ours", "--all")) return 2;
    // Three states: true for --only-ours, false for --all, and empty when neither was given, which
    // leaves the second question to the terminal.
    std::optional<bool> onlyOurs;
    if (ctx.hasFlag("--only-ours") || ctx.hasFlag("--all")) onlyOurs = ctx.hasFlag("--only-ours");
    // Refused before the folder is prepared and the first question is put, because the second
    // could not be answered without a terminal.
    if (!onlyOurs && !standardInputIsTerminal())
        return ctx.fail(2,
                        "reset 需要 --only-ours（只删除本程序在资源列表中的行）或 --all（写入游戏的默认列表）："
                        "标准输入不是终端，无法询问");
    if (!ctx.prepareGameFolder()) return 1;
    ResetAnswers notice(ctx.notice, onlyOurs);
    // The callback receives the handler's own FileWork, so marking everything as unmounted needs
    // no second one.
    restoreInitialConfiguration(ctx.state, ctx.game, notice,
                                [&ctx](const FileWork& work) { return markAllUnmounted(ctx.state, work); });
    return statusAfter(ctx);
}

int deletePackages(CliContext& ctx) {
    if (!ctx.prepareGameFolder()) return 1;
    deleteInstalledPackages(ctx.game, ctx.notice, setLibraryFilesAside);
    return statusAfter(ctx);
}

}  // namespace

// The functions that never read ctx.arguments are wrapped in withoutArguments; items, mount and
// restore check their arguments themselves.
std::vector<CliCommand> mountCommands() {
    return {
        {"categories", "[--json]  列出九个分类及其图块文字", {jsonFlag()}, withoutArguments(categories)},
        {"items", "分类 [--json]  按顺序列出分类的各项，标出美化包和预览是否已在磁盘上", {jsonFlag()}, items},
        {"mount", "分类 项  挂载（或解压）分类中的这一项", {}, mount},
        {"restore", "分类  把列表分类还原为游戏默认", {}, restore},
        {"reset",
         "--only-ours|--all  恢复至初始配置（--yes/--no 回答第一个询问；第二个询问由 --only-ours "
         "只删除本程序的行、--all 写入游戏的默认列表回答，在终端上可以不给出而当场回答）",
         {{"--only-ours", "第二个询问答“是”：只删除本程序在资源列表中的行（标准输入不是终端时必须给出此项或 --all）"},
          {"--all", "第二个询问答“否”：写入游戏的默认资源列表"}},
         withoutArguments(reset)},
        {"delete-packages", "  删除游戏目录下的 Date 文件夹（已下载的美化包和预览）", {}, withoutArguments(deletePackages)},
    };
}

}  // namespace korvana
