// The window's side of looks (方案): the box opens on what the game folder holds, and each of
// its buttons hands its file work to the files lane, then sends the box its rows again.
#include "app/window/main_window.h"
#include "app/window/window_operations.h"
#include "library/folder_survey.h"
#include "library/library_index.h"
#include "library/look_archive.h"
#include "library/looks.h"
#include "platform/fs/files.h"
#include "platform/text/text.h"
#include "toolkit/input_box.h"

namespace korvana {
namespace {

constexpr const char* kNoLookSelected = "请先选择一个方案！";
constexpr const char* kLookNamePrompt = "方案名称：";
constexpr const char* kNoLookName = "请输入方案名称！";
constexpr const char* kLookFileFilter = "ZIP|*.zip";


// Pairs each saved name with whether its stored content equals what is mounted now. The comparison
// is by content, so two looks saved with the same content are both marked. A look that cannot be
// read is still listed, without the mark.
std::vector<LookRow> lookRows(const WindowState& state, const GameOperation& game) {
    const Look now = currentLook(state, game);
    std::vector<LookRow> rows;
    for (const std::string& name : lookNames(game)) {
        const auto look = readLook(game, name);
        rows.push_back({name, look && *look == now});
    }
    return rows;
}

// The failure of a rename or delete as the user meets it.
std::string lookChangeFailure(const IoResult& done, LookAction action, const std::string& name,
                              const std::string& to) {
    // The first two errors concern the look acted on, so they quote name; EEXIST concerns the
    // target of a rename, so it quotes to. A delete has no target and passes an empty one.
    if (done.error == ENOENT || done.error == EINVAL) return "没有名为" + inQuotes(name) + "的方案";
    if (done.error == EEXIST) return "已有名为" + inQuotes(to) + "的方案";
    return (action == LookAction::Delete ? "删除方案失败：" : "方案改名失败：") + ioErrorText(done);
}

// The job's key: the command line's look subcommand with its names.
std::string lookJobKey(LookAction action, const std::vector<std::string>& names) {
    // Indexed by the value of LookAction, so the order here must follow the enum: Delete is 3 and
    // gives "delete".
    static constexpr const char* kSubcommands[] = {"save", "apply", "rename", "delete", "export", "import"};
    std::vector<std::string> arguments{kSubcommands[static_cast<int>(action)]};
    arguments.insert(arguments.end(), names.begin(), names.end());
    return lookOperationKey(arguments);
}

}  // namespace

// Reads the rows on the files lane, then posts the opening to the window thread, where show()
// blocks while it handles the box. The lane must not wait for that, since the box's own buttons
// queue their work on it.
void MainWindow::openLooks() {
    if (!gameOperation().hasFolder()) return tell(*notice_, kNoGameFolderText, NoticeIcon::Error);
    onFiles("looks", [this](const GameOperation& game) {
        host_.post([this, rows = lookRows(state_, game)] {
            // Checked when the posted call runs, not when the job is queued: two requests can both
            // be under way before the first box opens.
            if (looksBox_.isOpen()) return;
            looksBox_.show(id_, rows,
                           [this](LookAction action, const std::string& selected) { runLookAction(action, selected); });
        });
    });
}

// Called from jobs on the files lane after their work. An empty select lets the box keep its
// present selection.
void MainWindow::showLookRows(const GameOperation& game, const std::string& select) {
    // The library's rows change with an apply or an import too.
    if (state_.currentCategory.get() == kLibraryCategory) loadLibraryList(state_, game);
    // The capture reads the rows here, on the lane, so the window thread only fills the list. If
    // the box was closed meanwhile, setRows() does nothing.
    host_.post([this, rows = lookRows(state_, game), select] { looksBox_.setRows(rows, select); });
}

// Runs on the window thread from a button's click. Name prompts are answered here, and the file
// work goes to the lane with the names captured by value. Save and Import come first because they
// need no selected look; the others stop with a warning when selected is empty.
void MainWindow::runLookAction(LookAction action, const std::string& selected) {
    if (action == LookAction::Save) {
        const auto name = Ex_InputBox(id_, kLookNamePrompt, "保存当前");
        // A cancelled prompt gives no value and ends silently, while a confirmed empty name gets
        // the warning.
        if (name && name->empty()) return tell(*notice_, kNoLookName, NoticeIcon::Warning);
        if (name) saveCurrentLook(*name);
        return;
    }
    if (action == LookAction::Import) {
        if (!fileDialogAvailable()) return;
        return onFiles(lookJobKey(action, {}), [this](const GameOperation& game) {
            const std::string file = options_.files->chooseFile("导入方案", kLookFileFilter, {});
            if (file.empty()) return;
            const LookImport imported = importLook(state_, game, *notice_, {}, file, std::nullopt, ApplyAfterImport::Ask);
            showLookRows(game, imported.name);
        });
    }
    if (selected.empty()) return tell(*notice_, kNoLookSelected, NoticeIcon::Warning);
    switch (action) {
    case LookAction::Apply:
        return onFiles(lookJobKey(action, {selected}), [this, selected](const GameOperation& game) {
            applyNamedLook(game, selected);
        });
    case LookAction::Rename: {
        const auto to = Ex_InputBox(id_, kLookNamePrompt, "重命名", selected);
        if (to && to->empty()) return tell(*notice_, kNoLookName, NoticeIcon::Warning);
        // A cancelled prompt or an unchanged name ends here, before any job is queued.
        if (!to || *to == selected) return;
        return onFiles(lookJobKey(action, {selected, *to}), [this, selected, to = *to](const GameOperation& game) {
            if (!isUsableLookName(to)) return tell(*notice_, "无效的方案名称：" + to, NoticeIcon::Error);
            // The lambda confines FileWork to the rename itself, so it is gone before the notice
            // is shown and the rows are read again.
            const IoResult done = [&] {
                const FileWork work(game);
                return renameLook(work, selected, to);
            }();
            if (!done) tell(*notice_, lookChangeFailure(done, LookAction::Rename, selected, to), NoticeIcon::Error);
            // After a failure the look still has its old name, so that one is selected.
            showLookRows(game, done ? to : selected);
        });
    }
    case LookAction::Delete:
        return onFiles(lookJobKey(action, {selected}), [this, selected](const GameOperation& game) {
            // Asked before FileWork is made, so the folder is not held while the user decides.
            if (!ask(*notice_, "确定要删除方案" + inQuotes(selected) + "吗？", NoticeIcon::Question)) return;
            const IoResult done = [&] {
                const FileWork work(game);
                return deleteLook(work, selected);
            }();
            if (!done) tell(*notice_, lookChangeFailure(done, LookAction::Delete, selected, ""), NoticeIcon::Error);
            showLookRows(game);
        });
    case LookAction::Export:
        // To the desktop, where the window exports a library package too.
        return onFiles(lookJobKey(action, {selected}), [this, selected](const GameOperation& game) {
            exportLook(state_, game, *notice_, selected, options_.desktop->desktopFolder() / ("方案-" + selected + ".zip"));
        });
    default: return;
    }
}

// Queues the save of what is mounted under name. An unusable name is refused, and an existing one
// is replaced only after the user agrees.
void MainWindow::saveCurrentLook(const std::string& name) {
    onFiles(lookJobKey(LookAction::Save, {name}), [this, name](const GameOperation& game) {
        if (!isUsableLookName(name)) return tell(*notice_, "无效的方案名称：" + name, NoticeIcon::Error);
        const auto names = lookNames(game);
        if (std::find(names.begin(), names.end(), name) != names.end() &&
            !ask(*notice_, "方案" + inQuotes(name) + "已存在，是否用现在挂载的替换它？", NoticeIcon::Question))
            return;
        // Taken after the question, so the look holds what is mounted once the user has answered.
        const Look look = currentLook(state_, game);
        const IoResult saved = [&] {
            const FileWork work(game);
            return saveLook(work, name, look);
        }();
        if (!saved) tell(*notice_, "保存方案失败：" + ioErrorText(saved), NoticeIcon::Error);
        showLookRows(game, name);
    });
}

// Runs on the files lane. The look is read again by name, because the row in the box may be older
// than the folder's content; when it cannot be read, the box gets fresh rows.
void MainWindow::applyNamedLook(const GameOperation& game, const std::string& name) {
    const auto look = readLook(game, name);
    if (!look) {
        tell(*notice_, "没有名为" + inQuotes(name) + "的方案", NoticeIcon::Error);
        return showLookRows(game);
    }
    // Missing parts do not rule the look out: the user may go on without them, and declining
    // leaves before anything is applied.
    if (const auto missing = missingForLook(state_, game, *look); !missing.empty()) {
        if (!ask(*notice_, missingForLookQuestion(name, missing), NoticeIcon::Question)) return;
    }
    const IoResult applied = [&] {
        const FileWork work(game);
        return applyLook(state_, work, *look, {});
    }();
    // Told once the folder is free again.
    if (applied) tell(*notice_, "方案已应用：" + name, NoticeIcon::Information);
    else tell(*notice_, "应用方案失败：" + ioErrorText(applied), NoticeIcon::Error);
    // Sent after a failure too, since the applied mark is worked out again from the mounted state
    // rather than assumed from the result.
    showLookRows(game);
}

}  // namespace korvana
