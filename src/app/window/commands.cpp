// What each command does: the window's own work here, everything that touches files or the
// network handed to a background lane.
#include "app/diagnostics.h"
#include "app/page_opening.h"
#include "app/window/main_window.h"
#include "game/category_mount.h"
#include "game/game_folder.h"
#include "game/restore.h"
#include "library/adding.h"
#include "library/assigning.h"
#include "library/library_index.h"
#include "library/menu_commands.h"
#include "library/mounting.h"
#include "library/package_names.h"
#include "library/restore_points.h"
#include "library/undo.h"
#include "net/player_query.h"
#include "net/update_notice.h"

namespace korvana {
namespace {

constexpr const char* kDemoFolderNotSaved =
    "演示窗口不保存演示游戏文件夹：下次正常启动时仍使用原来的游戏路径设置。";
constexpr const char* kNotAGameFolder = "路径错误，不能识别！";
constexpr const char* kNoDialogText = "没有找到文件选择程序 zenity，无法打开选择窗口。请先安装 zenity（sudo apt install zenity）。";

}  // namespace

// Runs the open function on the network lane under the given key. An empty failure text means the
// page opened, so the user hears from this only when something went wrong. The pointer is captured
// by value and the services are fetched inside the lane.
void MainWindow::openNoticePage(std::string_view key, PageOpening (*open)(const NetServices&)) {
    onNetwork(key, [this, open] {
        if (const std::string failure = pageOpeningFailure(open(netServices())); !failure.empty())
            tell(*notice_, failure, NoticeIcon::Error);
    });
}

// Saves the folder setting after two gates, in this order: the demo's own folder is refused with a
// notice, then a ticked box needs a folder that gameFolderAccepted recognises. Both refusals also
// clear the tick, so the box doesn't claim a save that didn't happen.
void MainWindow::saveGameFolderUnlessDemo() {
    // A folder chosen in the demo window is the user's own and may be saved.
    if (options_.demo && options_.gameFolder && state_.gameFolderEdit.get() == *options_.gameFolder) {
        state_.savePathCheck.setTicked(false);
        return tell(*notice_, kDemoFolderNotSaved, NoticeIcon::Information);
    }
    // An unticked box skips the folder check and still goes on to saveGameFolderSetting, so
    // turning the setting off is not blocked by a bad path in the field.
    if (state_.savePathCheck.ticked() && !gameFolderAccepted()) return;
    saveGameFolderSetting(state_, folderServices());
}

// Does more than answer: on a refusal it has already cleared the tick and told the user, so
// callers just return.
bool MainWindow::gameFolderAccepted() {
    if (isGameFolder(state_.gameFolderEdit.get())) return true;
    state_.savePathCheck.setTicked(false);
    tell(*notice_, kNotAGameFolder, NoticeIcon::Error);
    return false;
}

// Records the text in folderBeforeTyping_ before judging it, so an empty or refused folder is
// remembered too. A good folder is saved only while the box is ticked, and goes through the demo
// check on the way.
void MainWindow::checkTypedGameFolder() {
    folderBeforeTyping_ = state_.gameFolderEdit.get();
    // Emptiness is tested first, so clearing the field brings no error notice and leaves the tick
    // alone.
    if (state_.gameFolderEdit.get().empty() || !gameFolderAccepted()) return;
    if (state_.savePathCheck.ticked()) saveGameFolderUnlessDemo();
}

void MainWindow::exportDiagnostics() {
    // The status report runs the program again and reads the game folder: off the window thread.
    onFiles("diagnostics", [this](const GameOperation& game) {
        const DiagnosticSources sources{options_.program, game.root(), options_.settings.path()};
        const DiagnosticsWritten written = writeDiagnostics(collectDiagnostics(sources), options_.desktop->desktopFolder());
        // An empty zip path is the sign of failure; error then supplies the reason.
        if (written.zip.empty()) return tell(*notice_, "无法导出诊断信息：" + written.error, NoticeIcon::Error);
        tell(*notice_,
             "诊断信息已导出到桌面：\r\n" + written.zip.string() +
                 "\r\n其中有操作记录和程序状态，没有密码或 Cookie，可以附在问题报告中。",
             NoticeIcon::Information);
    });
}

// Does its work directly instead of queueing it with onFiles, so it makes its own GameOperation
// and checks for a folder itself. The RecordingDesktop stands in for the real desktop and
// remembers what openResourceList asked to open and why that failed.
void MainWindow::openResourceListFile() {
    const GameOperation game = gameOperation();
    if (!game.hasFolder()) return tell(*notice_, kNoGameFolderText, NoticeIcon::Error);
    RecordingDesktop desktop(*options_.desktop, options_.openerProblem);
    openResourceList(game, desktop);
    // asked() is tested before it is dereferenced. If nothing was asked for, there is no path to
    // name and no notice from here.
    if (desktop.asked() && !desktop.failure().empty())
        tell(*notice_, cannotOpenText(*desktop.asked(), desktop.failure()), NoticeIcon::Error);
}

// Runs on the files lane. The export reaches the desktop through the recorder placed in its
// services, and its request to open the export folder is what shows here how far it got and where
// the files went.
void MainWindow::exportSelectedPackage(const GameOperation& game) {
    // Read before the export runs, so the notice names the row that was selected at the start. An
    // empty name is treated as no selection.
    const std::string name = state_.libraryList.cell(state_.libraryList.selectedRow(), kNameColumn);
    RecordingDesktop desktop(*options_.desktop, options_.openerProblem);
    LibraryServices services = libraryServices(desktop);
    exportPackage(state_, game, services);
    if (!desktop.asked()) return;  // the export said why it stopped
    const std::filesystem::path folder = *desktop.asked();
    std::string text = name.empty() ? "没有选中美化包，没有导出；导出文件夹是：\r\n" + folder.string()
                                    : "美化包已导出到：\r\n" + (folder / name).string();
    // A folder that can't be opened doesn't undo the export, so the reason is added below the
    // result and the icon becomes a warning, not an error.
    if (!desktop.failure().empty()) text += "\r\n\r\n" + cannotOpenText(folder, desktop.failure());
    tell(*notice_, text, desktop.failure().empty() ? NoticeIcon::Information : NoticeIcon::Warning);
}

// Tells the user itself when there is no file dialog. Commands that need one call this before
// queueing their work, so nothing reaches the lane in vain.
bool MainWindow::fileDialogAvailable() {
    if (!hasFileDialog_) tell(*notice_, kNoDialogText, NoticeIcon::Error);
    return hasFileDialog_;
}

// Dispatches one command number. The three ranges (tiles, history, assign targets) are handled
// first because their position in the range carries an argument; the switch takes the single
// commands. Work for a lane is passed with a key such as "mount" or "query".
void MainWindow::runMenuCommand(int command) {
    if (command >= kOpenTile1 && command <= kOpenTile9) {
        // Turns the number back into a tile from 1 to 9: kOpenTile1 + 2 gives 3 and opens category
        // 3, while kOpenTile9 gives 9, which is the library.
        const int tile = command - kOpenTile1 + 1;
        return tile == 9 ? openLibrary() : openCategory(tile);
    }
    // The newest restore point comes first, so the offset plus one is the number of steps: 150
    // undoes 1, 152 undoes 3 and 199 undoes 50. These ask before undoing.
    if (command >= kHistoryFirst && command <= kHistoryLast)
        return undoSteps(static_cast<std::size_t>(command - kHistoryFirst + 1), true);
    if (command >= kAssignFirst && command <= kAssignLast) {
        // kAssignFirst is 207, so command 209 picks index 2. The range spans six commands, so
        // assignTargets() needs six entries in menu order. The lambda keeps a reference to the
        // entry, which must therefore outlive the queued work.
        const AssignTarget& target = assignTargets()[static_cast<size_t>(command - kAssignFirst)];
        return onFiles("assign",
                       [this, &target](const GameOperation& game) { assignToCategory(state_, game, *notice_, target); });
    }
    switch (command) {
    case kShowHome: return showPage(Tab::Home);
    case kShowBeautify: return showPage(Tab::Beautify);
    case kShowTools: return showPage(Tab::Tools);
    case kShowSettings: return showPage(Tab::Settings);
    case kLaunchGame: return launchGame();
    case kMountItem: {
        return onFiles("mount", [this](const GameOperation& game) {
            mountCategoryItem(state_, game, *notice_, *downloads_, libraryPackageNamer(state_, game));
        });
    }
    case kPreviousItem: return stepItem(-1);
    case kNextItem: return stepItem(+1);
    case kBackToTiles: return backToTiles();
    case kShowLooks: return openLooks();

    case kQuickReset: return quickReset(state_);
    case kQueryPlayer: return onNetwork("query", [this] { queryPlayer(state_, netServices()); });
    case kCheckForUpdate: return onNetwork("update", [this] { checkForUpdate(state_, netServices()); });
    case kManualDownloadPage: return openNoticePage("manual", openManualDownloadPage);
    case kFullPackagePage: return openNoticePage("full", openFullPackagePage);
    case kPatchPage: return openNoticePage("patch", openPatchPage);
    case kDeleteInstalled:
        return onFiles("delete", [this](const GameOperation& game) { deleteInstalledPackages(game, *notice_, setLibraryFilesAside); });
    case kRestoreEnvironment:
        return onFiles("restore",
                       [this](const GameOperation& game) {
                           // The restore receives markAllUnmounted as a callback with state_
                           // already bound, and supplies the FileWork for it.
                           restoreInitialConfiguration(state_, game, *notice_, [this](const FileWork& work) {
                               return markAllUnmounted(state_, work);
                           });
                       });
    case kCheckAndRepair:
        // False means the user asked for the check, so a result is shown even when there is
        // nothing to repair; the start-up check stays silent then.
        return onFiles("check", [this](const GameOperation& game) { checkAndOfferRepair(game, false); });

    case kChooseGameFolder:
        if (!options_.folders) return tell(*notice_, kNoDialogText, NoticeIcon::Error);
        return onFiles("folder", [this](const GameOperation&) {
            chooseGameFolder(state_, folderServices(), *options_.folders);
            // applyGameFolder goes back through the host to the window thread, after the chooser
            // has returned. It runs whatever the user chose, since the chooser's result isn't
            // looked at here.
            host_.call([this] { applyGameFolder(); });
        });
    case kSaveGameFolderSetting: return saveGameFolderUnlessDemo();
    case kSaveUpdateCheckSetting: return saveUpdateCheckSetting(state_, gameOperation(), folderServices());

    case kSubmitBackgroundNote: return showSubmitBackgroundNote(*notice_, options_.settings);
    case kUpdateSummary: return showUpdateSummary(*notice_);
    case kHelp: return showHelp(*notice_);
    case kAuthor: return showAuthor(*notice_, options_.settings);
    case kDefaultBackground: return restoreDefaultBackground();
    case kExit: return exitProgram();
    case kExportDiagnostics: return exportDiagnostics();
    // Undoes one step without a question, unlike the history entries.
    case kUndo: return undoSteps(1, false);

    case kAddPackage:
        if (!fileDialogAvailable()) return;
        return onFiles("add", [this](const GameOperation& game) {
            // Built inside the lane as a local, so it lives exactly as long as the call that uses
            // it; the other library commands below do the same.
            LibraryServices services = libraryServices();
            addPackageFromDialog(state_, game, services);
        });
    case kRefreshLibrary:
        return onFiles("refresh", [this](const GameOperation& game) { refreshLibraryList(state_, game); });
    case kOpenResourceList: return openResourceListFile();
    case kMountPackage:
        return onFiles("library-mount", [this](const GameOperation& game) {
            LibraryServices services = libraryServices();
            mountLibraryPackage(state_, game, services);
        });
    case kUnmountPackage:
        return onFiles("library-unmount", [this](const GameOperation& game) {
            LibraryServices services = libraryServices();
            unmountLibraryPackage(state_, game, services);
        });
    case kStampNoteTime:
        return onFiles("stamp", [this](const GameOperation& game) { stampNoteTime(state_, game, *notice_); });
    case kExportPackage:
        return onFiles("export", [this](const GameOperation& game) { exportSelectedPackage(game); });
    case kUnassignPackage:
        return onFiles("unassign", [this](const GameOperation& game) { unassignFromCategory(state_, game, *notice_); });
    case kAddItemPicture:
        if (!fileDialogAvailable()) return;
        return onFiles("picture", [this](const GameOperation& game) {
            LibraryServices services = libraryServices();
            addItemPicture(state_, game, services);
        });
    case kRepairIndex:
        return onFiles("repair", [this](const GameOperation& game) { repairLibraryIndex(state_, game, *notice_); });
    case kDeletePackage:
        return onFiles("library-delete", [this](const GameOperation& game) {
            LibraryServices services = libraryServices();
            deleteLibraryPackage(state_, game, services);
        });
    case kShowPackageContents:
        return onFiles("contents", [this](const GameOperation& game) { showPackageContents(game); });
    // Numbers without a case, kNoCommand among them, do nothing.
    default: return;
    }
}

// Both the question and the undo run on the files lane, so the answer is known before anything is
// changed. With steps at 3 the question speaks of the last 3 operations.
void MainWindow::undoSteps(std::size_t steps, bool askFirst) {
    onFiles("undo", [this, steps, askFirst](const GameOperation& game) {
        const std::string question = "回到最近 " + std::to_string(steps) + " 个操作之前的状态？";
        // With askFirst false the test stops before ask, so no box appears. A refusal returns with
        // nothing undone.
        if (askFirst && !ask(*notice_, question, NoticeIcon::Question, std::string(kUndoTitle))) return;
        undoOperations(state_, game, *notice_, steps);
    });
}

}  // namespace korvana
