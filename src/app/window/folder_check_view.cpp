// The window's side of the state check and of package contents: both read files, so they run
// off the window thread and come back to it only to show what they found.
#include "app/window/file_list_box.h"
#include "app/window/main_window.h"
#include "game/package_contents.h"
#include "library/library_files.h"
#include "library/library_index.h"
#include "library/mounting.h"
#include "library/folder_check.h"
#include "platform/fs/files.h"
#include "platform/log/operation_log.h"

namespace korvana {
namespace {

// A question must fit on the screen: the rest of a long report is counted, not shown.
constexpr std::size_t kReportLinesShown = 8;

}  // namespace

void MainWindow::startStartupCheck() {
    if (!state_.gameFolderEdit.get().empty())
        onFiles("check", [this](const GameOperation& game) { checkAndOfferRepair(game, true); });
}

void MainWindow::checkAndOfferRepair(const GameOperation& game, bool atStart) {
    const StateCheck check = checkGameState(state_, game);
    // At start only what a repair can mend is worth a question; the game's own lines are not.
    if (atStart && !check.repairable()) return;
    if (!check.hasGameFolder) return tell(*notice_, kNoGameFolderText, NoticeIcon::Warning);
    const std::string report = stateCheckReport(check, kReportLinesShown);
    if (!check.repairable()) {
        notice_->showNotice(report, NoticeIcon::Information, NoticeButtons::Ok, std::string(kCheckRepairTitle));
        return;
    }
    if (!ask(*notice_, report + "\r\n\r\n" + kRepairQuestion, NoticeIcon::Question, std::string(kCheckRepairTitle)))
        return;
    const LoggedOperation logged("check", {"--repair"});  // as the command line names it
    repairGameState(state_, game, *notice_);
    if (state_.currentCategory.get() == kLibraryCategory) loadLibraryList(state_, game);
}

void MainWindow::showPackageContents(const GameOperation& game) {
    const ListRows& rows = state_.libraryList;
    const std::string name = rows.cell(rows.selectedRow(), kNameColumn);
    if (name.empty()) return tell(*notice_, kNoMountItemText, NoticeIcon::Warning);
    const GamePath package = libraryPackage(game, name);
    if (!package.path || !fileExists(*package.path))
        return tell(*notice_, "美化包的文件不存在：Date\\add\\" + name, NoticeIcon::Error);
    const auto files = packageFiles(*package.path);
    if (!files) return tell(*notice_, "“" + name + "”不是可读的 ZIP 文件", NoticeIcon::Error);
    host_.call([this, heading = packageFilesHeading(name, *files), lines = packageFileLines(*files)] {
        showFileListBox(id_, "查看内容", heading, lines);
    });
}

}  // namespace korvana
