#pragma once
// Every drawn control of the main window, by the names the rest of the program uses. They exist
// for the whole run; start-up gives them their place on the window.
#include <array>

#include "net/weekly_heroes.h"
#include "toolkit/combo_box.h"
#include "toolkit/edit.h"
#include "toolkit/label.h"
#include "toolkit/list_view.h"
#include "toolkit/small_controls.h"
#include "toolkit/text_control.h"
#include "toolkit/window.h"

namespace korvana {

inline constexpr int kCategoryTiles = 9;

struct WindowControls {
    // First, so that it goes last: the controls are linked into its tree.
    Ex_Window mainWindow;

    Ex_Edit gameFolderEdit;
    Ex_ListView libraryList;
    Ex_ProgressBar downloadProgressBar;

    Ex_Button homeTab, beautifyTab, toolsTab, settingsTab;
    Ex_Button launchGameButton;
    Ex_Button mountButton, previousButton, nextButton, backButton;
    Ex_Button looksButton;  // the library view's 方案
    Ex_Label categoryTitleLabel;
    std::array<Ex_PictureBox, kCategoryTiles> categoryTiles;

    // Tools page.
    Ex_Button quickResetButton, queryButton;
    Ex_Edit roleNameEdit;
    Ex_ComboBox regionCombo;
    Ex_Label roleNameLabel, regionNameLabel, queryTitleLabel;
    Ex_ProgressBar toolsProgressBar;
    Ex_Label updateHeaderLabel, currentVersionCaptionLabel, currentVersionLabel, latestVersionCaptionLabel,
        latestVersionLabel;
    Ex_Button checkUpdateButton, manualDownloadButton;
    Ex_Label updateSummaryCaptionLabel;
    Ex_Edit updateSummaryEdit;
    Ex_Button fullPackageButton, deleteInstalledButton, restoreEnvironmentButton;
    Ex_Label repairHeaderLabel;
    Ex_Button packagePatchButton;
    Ex_Button checkRepairButton;

    // Settings page.
    Ex_Label gamePathLabel;
    Ex_CheckBox savePathCheck, autoUpdateCheck;
    Ex_Button setGamePathButton;

    Ex_Label packageVersionLabel;
    Ex_Label dropHintLabel;
    Ex_Label libraryFilterLabel;
    Ex_PictureBox 动画框;  // the preview frame of a category view
    std::array<Ex_PictureBox, kHeroBoxes> heroPictures;
};

}  // namespace korvana
