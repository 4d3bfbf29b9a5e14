/*
 * Turns a survey of the game folder into a report for the player and, on request, carries out the
 * repair that the survey worked out. The check keeps only the findings and conflicts. The repair
 * surveys twice: the first reading supplies the question about deletions, the second is taken
 * under the folder lock and is the one acted on. Repair steps run in a fixed order and the first
 * failure ends them, so records and the list change only after the copies they rely on are in
 * place.
 */
#include "library/folder_check.h"

#include <algorithm>
#include <map>

#include "game/category_mount.h"
#include "game/failure_text.h"
#include "game/mount_state.h"
#include "game/resource_list.h"
#include "library/folder_survey.h"
#include "library/library_index.h"
#include "library/looks.h"
#include "platform/fs/files.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

// At most limit lines, then how many more there are.
std::string cappedLines(const std::vector<std::string>& lines, std::size_t limit, std::string_view more) {
    // Each line brings its own line break in front, so the result is appended straight to a
    // heading and is empty when there are no lines. With 12 lines and a limit of 10, ten are shown
    // and the last line says 2 more.
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < limit; ++i) text += "\r\n" + lines[i];
    if (lines.size() > limit) text += "\r\n……另有 " + std::to_string(lines.size() - limit) + std::string(more);
    return text;
}

std::string findingLine(const Finding& finding) { return "- " + finding.text + " → " + finding.repairText; }

constexpr std::size_t kSameKindShown = 5;

// What findings of a kind are about, for the line that counts those not shown.
const char* kindLabel(FindingKind kind) {
    switch (kind) {
        case FindingKind::LostListing: return "资源列表中缺少的行";
        case FindingKind::BrokenMountedFile: return "无法使用的已挂载文件";
        case FindingKind::DanglingLine: return "指向无效文件的行";
        case FindingKind::UnrecordedLine: return "没有记录的行";
        case FindingKind::OrphanFile: return "不再使用的文件";
        case FindingKind::IndexEntryWithoutFile: return "缺少文件的索引项";
        case FindingKind::FileWithoutIndexEntry: return "不在索引中的文件";
        case FindingKind::TornIndexEntry: return "不完整的索引项";
        case FindingKind::Leftover: return "临时文件";
        case FindingKind::GameArchiveMissing: return "缺少的游戏文件";
        case FindingKind::UnfinishedAssignment: return "没有完成的分配";
        case FindingKind::UnfinishedLook: return "没有完成的方案应用";
    }
    // Reached only by a value outside the enumerators, since each kind has a case above. A new
    // kind needs its own case, or its summary line would have an empty label.
    return "";
}

// The first few findings of each kind, then one line that counts the rest of that kind.
std::vector<std::string> groupedFindingLines(const std::vector<Finding>& findings) {
    std::vector<std::string> lines;
    std::map<FindingKind, std::pair<std::size_t, std::size_t>> seen;  // kind → count, its summary line
    for (const Finding& finding : findings) {
        // The first finding of a kind creates its pair with both numbers at zero.
        auto& [count, summary] = seen[finding.kind];
        if (++count <= kSameKindShown) {
            lines.push_back(findingLine(finding));
        } else if (count == kSameKindShown + 1) {
            // The sixth finding of a kind reserves an empty line and remembers its index; later
            // ones only count. With 8 of a kind, five are spelled out and the reserved line ends
            // up saying 3 more.
            summary = lines.size();
            lines.emplace_back();
        }
    }
    // The summaries are filled in once the counts are final. An index is kept instead of a
    // reference because the vector may move its strings while it grows.
    for (const auto& [kind, counted] : seen)
        if (counted.first > kSameKindShown)
            lines[counted.second] = "- 另有 " + std::to_string(counted.first - kSameKindShown) + " 个同类问题（" +
                                    kindLabel(kind) + "）";
    return lines;
}

// Runs the planned steps and stops at the first that fails, leaving its description in failedStep;
// the steps done before it stay done. The copies come first, so a failed copy leaves the index,
// the mount state and the list as they were.
IoResult applyRepair(const FileWork& work, const RepairActions& actions, bool removeFiles, std::string& failedStep) {
    const auto step = [&failedStep](const char* what, IoResult result) {
        if (!result) failedStep = what;
        return result;
    };
    // The mounted folder is made only inside a \Game that already exists; otherwise this step is
    // passed over.
    if (actions.needsMountedFolder && folderExists(*work.file("\\Game")))
        if (auto r = step("无法创建文件夹 Game\\Korvana", makeFolders(*work.file(kMountedFolderPath))); !r) return r;
    for (const FileCopy& copy : actions.copies)
        if (auto r = step("无法复制美化包", copyFileAtomic(copy.from, copy.to)); !r) return r;
    if (!actions.indexWrites.empty())
        if (auto r = step("无法写入 add.ini", iniWriteAll(*work.file(kLibraryIndexPath), actions.indexWrites)); !r)
            return r;
    if (!actions.mountStateWrites.empty())
        if (auto r = step("无法写入 into.ini", iniWriteAll(*work.file(kMountStatePath), actions.mountStateWrites)); !r)
            return r;
    if (actions.newList)
        if (auto r = step("无法写入资源列表", writeFileAtomic(*work.file(kResourceListPath), *actions.newList)); !r)
            return r;
    // Deleting comes last: it is reached only after the new list is written, so a file does not
    // vanish while the old list still names it.
    if (removeFiles)
        for (const Removal& removal : actions.removals)
            if (auto r = step("无法删除文件", work.setAsideFile(removal.path)); !r) return r;
    return {};
}

}  // namespace

// Findings marked None are only reported. A check that has no others, or no findings at all,
// offers no repair.
bool StateCheck::repairable() const {
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.repair != RepairKind::None; });
}

StateCheck checkGameState(const WindowState& state, const GameOperation& game) {
    return surveyGameState(state, game).check;
}

// The heading counts findings while the limit counts lines after grouping: 8 findings of one kind
// are announced as 8 but take 6 lines. Conflicts form a section of their own with the same limit,
// and are appended even when there are no findings.
std::string stateCheckReport(const StateCheck& check, std::size_t linesPerSection) {
    if (!check.hasGameFolder) return kNoGameFolderText;
    std::string text;
    if (check.lostAfterUpdate > 0) text += "游戏更新后，" + std::to_string(check.lostAfterUpdate) + " 项美化已失效\r\n";
    if (check.findings.empty()) {
        text += "没有发现问题";
    } else {
        text += "发现 " + std::to_string(check.findings.size()) + " 个问题：";
        text += cappedLines(groupedFindingLines(check.findings), linesPerSection, " 行");
    }
    if (check.conflicts.empty()) return text;
    text += "\r\n已挂载的美化包中有相同的文件（游戏按资源列表的顺序读取它们）：";
    std::vector<std::string> lines;
    for (const ConflictGroup& group : check.conflicts) {
        std::vector<std::string> names;
        for (const std::string& package : group.packages) names.push_back(inQuotes(package));
        // The minimum keeps the end iterator inside a group with fewer than three paths. A group
        // of 5 shows three examples, the mark for more, and the full count of 5.
        const std::vector<std::string> examples(group.paths.begin(),
                                                group.paths.begin() + static_cast<long>(std::min<std::size_t>(3, group.paths.size())));
        lines.push_back("- " + joined(names, "、") + "：" + std::to_string(group.paths.size()) + " 个相同文件（" +
                        joined(examples, "、") + (group.paths.size() > examples.size() ? " 等" : "") + "）");
    }
    return text + cappedLines(lines, linesPerSection, " 组");
}

namespace {

// The result of the locked work as plain text and icon, so that repairUnderLock needs no Notice
// and cannot make the player wait while the folder is held.
struct RepairOutcome {
    std::string text;
    NoticeIcon icon = NoticeIcon::Information;
};

// Two surveys are compared through these texts, order included.
std::vector<std::string> findingTexts(const StateCheck& check) {
    std::vector<std::string> texts;
    for (const Finding& finding : check.findings) texts.push_back(finding.text);
    return texts;
}

// The file work of a repair, under the lock and without a question: the folder is read again
// (it may have changed while the player read the question), and only the files the player
// agreed to lose are deleted.
RepairOutcome repairUnderLock(WindowState& state, const FileWork& work, const StateCheck& asked,
                              const std::vector<std::string>& agreedRemovals) {
    const GameOperation& game = work.game();
    // Nothing has been changed at this point, so a folder that cannot be worked on ends the repair
    // without traces.
    if (auto r = work.status(); !r) return {"修复失败：" + failureReason("游戏文件夹", r), NoticeIcon::Error};
    // A look's apply left half done is finished first: what follows is surveyed on its outcome.
    const bool lookFinished = unfinishedLook(game).has_value();
    if (auto r = finishUnfinishedLook(state, work); !r)
        return {"修复失败：" + failureReason("无法应用方案", r), NoticeIcon::Error};
    constexpr const char* kLookFinishedLine = "\r\n- 上次被中断的方案应用 → 已重新应用";
    StateSurvey survey = surveyGameState(state, game);
    if (!survey.check.repairable())
        return {lookFinished ? std::string("修复完成：") + kLookFinishedLine : "没有需要修复的问题", NoticeIcon::Information};
    RepairActions& actions = survey.actions;
    // Agreement is matched by the shown path. If the player agreed to A and B and the fresh survey
    // wants B, C and A gone, then B and A move to the front in that order and C is dropped from
    // the plan and counted as kept.
    const auto notAgreed = std::stable_partition(actions.removals.begin(), actions.removals.end(), [&](const Removal& r) {
        return std::find(agreedRemovals.begin(), agreedRemovals.end(), r.shown) != agreedRemovals.end();
    });
    const auto keptFiles = static_cast<std::size_t>(actions.removals.end() - notAgreed);
    actions.removals.erase(notAgreed, actions.removals.end());
    const bool removeFiles = !actions.removals.empty();
    std::string failedStep;
    const IoResult result = applyRepair(work, actions, removeFiles, failedStep);
    // Reloaded even after a failed step, because the steps before it may already have written
    // mount records that the window has to show.
    loadMountState(state, game, true);
    if (!result) return {"修复失败：" + failureReason(failedStep, result), NoticeIcon::Error};
    std::vector<std::string> done;
    for (const Finding& finding : survey.check.findings)
        if (finding.repair != RepairKind::None && (removeFiles || finding.repair != RepairKind::RemoveAfterAsking))
            done.push_back(findingLine(finding));
    std::string text = "修复完成：" + (lookFinished ? std::string(kLookFinishedLine) : std::string()) +
                       cappedLines(done, 10, " 项");
    if (findingTexts(survey.check) != findingTexts(asked)) text += "\r\n检查之后文件夹有了变化，已按修复时的状态修复";
    if (!actions.cleared.empty()) text += "\r\n以下记录无法修复，已清除：" + joined(actions.cleared, "、");
    if (keptFiles > 0) text += "\r\n未删除 " + std::to_string(keptFiles) + " 个不再使用的文件";
    // Cleared records turn the icon into a warning: the repair went through, but those mounts
    // could not be restored.
    return {text, actions.cleared.empty() ? NoticeIcon::Information : NoticeIcon::Warning};
}

}  // namespace

// Surveys, asks, then hands the work to repairUnderLock, which surveys again. The first survey's
// actions serve only for the question and are not carried out.
void repairGameState(WindowState& state, const GameOperation& game, Notice& notice) {
    if (!game.hasFolder()) return tell(notice, kNoGameFolderText, NoticeIcon::Warning);
    // Asked before the folder is locked, and told after: no other program waits on the player.
    const StateSurvey proposed = surveyGameState(state, game);
    if (!proposed.check.repairable()) return tell(notice, "没有需要修复的问题", NoticeIcon::Information);
    std::vector<std::string> agreedRemovals;
    if (!proposed.actions.removals.empty()) {
        std::vector<std::string> names;
        for (const Removal& removal : proposed.actions.removals) names.push_back(removal.shown);
        // A refusal leaves agreedRemovals empty and does not cancel: the other repairs still run,
        // without deleting anything.
        if (ask(notice, "以下文件已不再使用，是否删除？" + cappedLines(names, 10, " 个文件"), NoticeIcon::Question,
                std::string(kCheckRepairTitle)))
            agreedRemovals = std::move(names);
    }
    // Declared before the FileWork so that it is destroyed after it. Swapping the two would bring
    // the messages up while the folder is still held.
    NoticesAfterWork shownAfter(notice);
    const FileWork work(game);
    const RepairOutcome outcome = repairUnderLock(state, work, proposed.check, agreedRemovals);
    tell(shownAfter, outcome.text, outcome.icon);
}

}  // namespace korvana
