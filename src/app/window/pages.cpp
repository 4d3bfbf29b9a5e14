// The window's controls, their fields and the switching between pages and views.
#include "app/window/main_window.h"
#include "game/game_folder.h"
#include "net/player_query.h"
#include "toolkit/toolkit.h"

namespace korvana {

// Creates the controls of one stage, then ties them to their state fields. Call it once for each
// stage: another call would append the bindings and hook the clicks again.
void MainWindow::createControls(Stage stage) {
    for (const ControlRow& row : controlTable(controls_)) {
        if (row.stage != stage) continue;
        createControl(controls_.mainWindow, row);
        // The command is copied into the handler, because row belongs to the loop and is gone by
        // the time of a click.
        if (row.onClick != kNoCommand)
            controlOf(row).HookEvent(EV_CLICK, [this, command = row.onClick](Ex_Control&, unsigned, WParam, LParam) {
                runMenuCommand(command);
            });
    }
    WindowControls& c = controls_;
    switch (stage) {
    case Stage::Layout:
        // The list counts from 0 and onRegionChosen from 1, so the first entry is passed as 1.
        c.regionCombo.OnSelect([this](Ex_ComboBox&, int index) { onRegionChosen(state_, index + 1); });
        c.regionCombo.OnChange([this](Ex_ComboBox& combo) { state_.regionComboText.set(combo.Text()); });
        bindings_.emplace_back(state_.regionComboText, c.regionCombo.Handle(), [this] {
            // The combo writes to the field and the field writes back to the combo. Writing only a
            // differing text ends that circle: after typing, both already hold the same text and
            // nothing is set.
            if (std::string text = state_.regionComboText.get(); text != controls_.regionCombo.Text())
                controls_.regionCombo.Text(text);
        });
        bindings_.push_back(bindEdit(c.gameFolderEdit, state_.gameFolderEdit));
        // A game folder typed in full is read as a chosen one is; what is typed on the way is not.
        c.gameFolderEdit.OnChange([this](Ex_Edit& edit) {
            // The field is set before the test, which reads the path from the field and not from
            // the edit.
            state_.gameFolderEdit.set(edit.Text());
            if (isGameFolder(state_.gameFolderEdit.get())) applyGameFolder();
        });
        // Remembers the path as the edit is entered, so that leaving it can tell a changed path
        // from a mere visit.
        c.gameFolderEdit.HookEvent(EV_GOT_FOCUS, [this](Ex_Control&, unsigned, WParam, LParam) {
            folderBeforeTyping_ = state_.gameFolderEdit.get();
        });
        // Checked once the field is left, after the press that moved the focus: a press on the
        // save box leaves the check to the box's own click.
        c.gameFolderEdit.HookEvent(EV_LOST_FOCUS, [this](Ex_Control&, unsigned, WParam how, LParam to) {
            // Only a mouse press on the save box skips the check; reaching the box with the
            // keyboard still runs it.
            if (how == kFocusByMouse && to == static_cast<LParam>(controls_.savePathCheck.Handle())) return;
            // A path that was changed and then put back as it was compares equal and is not
            // checked.
            if (state_.gameFolderEdit.get() != folderBeforeTyping_) host_.post([this] { checkTypedGameFolder(); });
        });
        bindings_.push_back(bindEdit(c.roleNameEdit, state_.roleNameEdit));
        bindings_.push_back(bindEdit(c.updateSummaryEdit, state_.updateSummaryEdit));
        bindings_.push_back(bindLabel(c.currentVersionLabel, state_.currentVersionLabel));
        bindings_.push_back(bindLabel(c.latestVersionLabel, state_.latestVersionLabel));
        bindings_.push_back(bindCheckBox(c.savePathCheck, state_.savePathCheck));
        bindings_.push_back(bindCommand(c.manualDownloadButton, state_.manualDownloadButton));
        bindings_.push_back(bindCommand(c.packagePatchButton, state_.packagePatchButton));
        bindings_.push_back(bindProgress(c.downloadProgressBar, state_.downloadProgressBar));
        break;
    case Stage::Settings:
        bindings_.push_back(bindCheckBox(c.autoUpdateCheck, state_.autoUpdateCheck));
        bindings_.push_back(bindLabel(c.packageVersionLabel, state_.packageVersionLabel));
        break;
    // Nothing to bind in these stages; their controls were still created by the loop above.
    case Stage::DropHint:
    case Stage::Heroes:
        break;
    }
}

// The two buttons are recognised by address, so the argument must be the control inside controls_
// itself. Setting their visibility directly would leave the field behind with the old value.
void MainWindow::setShown(Ex_Control& control, bool shown) {
    // These two buttons show a field of their own; the field is told, and the button follows.
    VisibleCommand* command = &control == &controls_.manualDownloadButton ? &state_.manualDownloadButton
                              : &control == &controls_.packagePatchButton ? &state_.packagePatchButton
                                                                          : nullptr;
    if (!command) control.Visible(shown);
    else if (shown) command->show();
    else command->hide();
}

// Rows that shownByTab leaves untouched keep the visibility they had, so whatever opened them must
// also hide them. The others go through setShown, which keeps the fields of the two special
// buttons in step.
void MainWindow::showPage(Tab tab) {
    for (const ControlRow& row : controlTable(controls_)) {
        const Shown shown = shownByTab(row.page, tab);
        if (shown != Shown::Untouched) setShown(controlOf(row), shown == Shown::Show);
    }
}

void MainWindow::showTabs(bool shown) {
    for (Ex_Button* tab : {&controls_.homeTab, &controls_.beautifyTab, &controls_.toolsTab, &controls_.settingsTab})
        tab->Visible(shown);
}

void MainWindow::showTiles(bool shown) {
    for (Ex_PictureBox& tile : controls_.categoryTiles) tile.Visible(shown);
}

void MainWindow::showViewButtons(bool shown) {
    for (Ex_Button* button :
         {&controls_.mountButton, &controls_.previousButton, &controls_.nextButton, &controls_.backButton})
        button->Visible(shown);
}

// Leaves a category view and the library view alike: it hides the parts of both without asking
// which was open, then brings back the tabs and tiles. A control added to either view needs its
// line here, or it stays over the tiles.
void MainWindow::backToTiles() {
    controls_.dropHintLabel.Visible(false);
    controls_.packageVersionLabel.Visible(false);
    showTabs(true);
    showViewButtons(false);
    controls_.动画框.Visible(false);
    showTiles(true);
    controls_.categoryTitleLabel.Visible(false);
    controls_.libraryList.Visible(false);
    controls_.looksButton.Visible(false);
    controls_.libraryFilterLabel.Visible(false);
    setPreviewMode(1);
}

}  // namespace korvana
