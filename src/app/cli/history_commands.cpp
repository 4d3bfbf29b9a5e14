/*
 * Lists the restore points of a game folder and undoes the latest operations. Both commands count
 * back from the newest point, so a number shown by history can be given to undo as it stands.
 * History opens the folder with readGameFolder, which changes nothing, while undo uses
 * prepareGameFolder because it is about to change files.
 */
#include "app/cli/history_commands.h"

#include <charconv>
#include <iostream>

#include "app/cli/json_output.h"
#include "library/undo.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

std::string boundsText(const RestorePointBounds& bounds) {
    return "最多保留 " + std::to_string(bounds.points) + " 个还原点、" + megabytesText(bounds.keptBytes) + " 保存的文件";
}

void printHistoryJson(const CliContext& ctx, const RestorePointStore& history, const std::vector<RestorePoint>& points) {
    JsonWriter json;
    json.beginObject().field("game_folder", ctx.game.root()).field("history_folder", history.folder().string());
    json.field("dropped", history.droppedCount()).key("points").beginArray();
    // Points are stored oldest first and walked backwards. With three of them i runs 2, 1, 0 and
    // the numbers are 1, 2, 3. The test comes before the decrement, so the unsigned index ends the
    // loop at 0 without wrapping inside the body.
    for (std::size_t i = points.size(); i-- > 0;) {
        const RestorePoint& point = points[i];
        json.beginObject()
            .field("number", points.size() - i)
            .field("time", point.time)
            .field("operation", point.operation)
            .field("changes", point.summary)
            .field("kept_files", point.kept.size())
            .field("kept_bytes", point.keptBytes())
            .endObject();
    }
    // Closes the array and object opened above; with no points the document holds an empty array
    // and the command still returns 0.
    printJson(json.endArray().endObject());
}

int showHistory(CliContext& ctx) {
    if (!ctx.readGameFolder()) return 1;
    const RestorePointStore history = historyOf(ctx.game);
    const std::vector<RestorePoint> points = history.points();
    if (wantsJson(ctx)) {
        printHistoryJson(ctx, history, points);
        return 0;
    }
    // The hint that there is nothing yet goes to standard error, so standard output gets no
    // heading without rows.
    if (points.empty()) std::cerr << "还没有还原点（" << shownValue(history.folder().string()) << "）\n";
    else std::cout << "还原点，最新的在前（korvana undo N 回到第 N 个操作之前）：\n";
    // The newest first, numbered as undo counts them.
    for (std::size_t i = points.size(); i-- > 0;) {
        const RestorePoint& point = points[i];
        std::cout << "  " << points.size() - i << "  " << point.time << "  " << shownValue(point.operation) << "："
                  << shownValue(point.summary) << "\n";
    }
    if (const std::size_t dropped = history.droppedCount(); dropped > 0)
        std::cout << "较早的 " << dropped << " 个还原点已删除（" << boundsText(history.bounds()) << "）\n";
    return 0;
}

int undo(CliContext& ctx) {
    std::size_t steps = 1;
    if (ctx.arguments.size() > 1) return ctx.usageError("多余的参数");
    if (ctx.arguments.size() == 1) {
        const std::string& text = ctx.arguments.front();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), steps);
        // The whole word must be a positive number that fits: "3x" stops early, "-1" does not
        // parse as unsigned, a huge number is out of range, and 0 would undo nothing.
        if (error != std::errc() || end != text.data() + text.size() || steps == 0)
            return ctx.usageError("步数应为正整数：" + shownValue(text));
    }
    // Comes after the argument check, so a mistyped count leaves the game folder untouched.
    if (!ctx.prepareGameFolder(CliContext::LibraryUse::None)) return 1;
    undoOperations(ctx.state, ctx.game, ctx.notice, steps);
    return ctx.exitStatus();
}

}  // namespace

std::vector<CliCommand> historyCommands() {
    return {
        {"history", "[--json]  列出还原点：时间、操作和它改动了什么（最新的在前）", {jsonFlag()}, withoutArguments(showHistory)},
        {"undo", "[N]  回到最近 N 个操作（默认 1 个）之前的状态；撤销本身也是一个还原点，可以再撤销", {}, undo},
    };
}

}  // namespace korvana
