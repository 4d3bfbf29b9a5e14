#pragma once
// Everything the user can ask of the main window: the buttons' clicks, the tiles, and the items
// of both popup menus. Menus carry these numbers as their item commands.
namespace korvana {

enum Command : int {
    kNoCommand = 0,
    // Tabs and the category view.
    kShowHome,
    kShowBeautify,
    kShowTools,
    kShowSettings,
    kLaunchGame,
    kMountItem,
    kPreviousItem,
    kNextItem,
    kBackToTiles,
    kShowLooks,
    kOpenTile1,  // tiles 1 to 9 follow in order
    kOpenTile9 = kOpenTile1 + 8,
    // Tools page.
    kQuickReset,
    kQueryPlayer,
    kCheckForUpdate,
    kManualDownloadPage,
    kFullPackagePage,
    kPatchPage,
    kDeleteInstalled,
    kRestoreEnvironment,
    kCheckAndRepair,
    // Settings page.
    kChooseGameFolder,
    kSaveGameFolderSetting,
    kSaveUpdateCheckSetting,
    // The title-bar menu "menu".
    kSubmitBackgroundNote = 100,
    kUpdateSummary,
    kHelp,
    kAuthor,
    kDefaultBackground,
    kExit,
    kExportDiagnostics,
    kUndo,
    kHistoryFirst = 150,  // one per restore point, the newest first
    kHistoryLast = kHistoryFirst + 49,
    // The library menu "add".
    kAddPackage = 200,
    kRefreshLibrary,
    kOpenResourceList,
    kMountPackage,
    kUnmountPackage,
    kStampNoteTime,
    kExportPackage,
    kAssignFirst,  // one per assign target, in the targets' order
    kAssignLast = kAssignFirst + 5,
    kUnassignPackage,
    kAddItemPicture,
    kRepairIndex,
    kDeletePackage,
    kShowPackageContents,
};

}  // namespace korvana
