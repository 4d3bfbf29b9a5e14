/*
 * Prints the names a shell completion can offer for one of three requests: items of a category,
 * packages or looks. The request is checked first, then the game folder is opened for reading, and
 * the names come from the state that this filled or from the folder itself. Failures return a
 * status without a message from this code.
 */
#include "app/cli/completion_command.h"

#include <iostream>

#include "app/cli/mount_commands.h"
#include "game/catalogue.h"
#include "library/library_index.h"
#include "library/looks.h"

namespace korvana {
namespace {

int completeNames(CliContext& ctx) {
    const std::vector<std::string>& args = ctx.arguments;
    const bool items = args.size() == 2 && args[0] == "items";
    const bool looks = args.size() == 1 && args[0] == "looks";
    // Status 2 means a malformed request; 1 means an unknown or Library category, or no game
    // folder.
    if (!items && !looks && !(args.size() == 1 && args[0] == "packages")) return 2;
    const Category* category = items ? categoryNamed(args[1]) : nullptr;
    if (items && (!category || category->kind == CategoryKind::Library)) return 1;
    if (!ctx.readGameFolder() || ctx.game.root().empty()) return 1;
    // Each name ends in a NUL: the one byte no name holds, where a line feed may stand in one.
    const auto print = [](const std::string& name) { std::cout << name << '\0'; };
    if (items) {
        const OptionList& list = *itemList(ctx.state, *category);
        for (int i = 0; i < list.count(); ++i) print(list.itemText(i));
        return 0;
    }
    if (looks) {
        for (const std::string& name : lookNames(ctx.game)) print(name);
        return 0;
    }
    loadLibraryList(ctx.state, ctx.game);
    const ListRows& rows = ctx.state.libraryList;
    // Rows count from 1, so the last one is rowCount() itself.
    for (int row = 1; row <= rows.rowCount(); ++row) print(rows.cell(row, 1));
    return 0;
}

}  // namespace

std::vector<CliCommand> completionCommands() {
    return {{kCompleteCommand, "items 分类|packages|looks  补全用：列出美化项、简易挂载的美化包或方案的名称", {}, completeNames, true}};
}

}  // namespace korvana
