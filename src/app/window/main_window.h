#pragma once
// The main window: its start-up, its pages and views, the handlers behind its buttons and menus,
// and the work it hands to background threads so that it never stops answering.
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/operation_notice.h"
#include "app/window/background_work.h"
#include "app/window/control_table.h"
#include "app/window/desktop_opening.h"
#include "app/window/looks_box.h"
#include "app/window/window_controls.h"
#include "app/window_notice.h"
#include "game/game_folder.h"
#include "game/game_launch.h"
#include "library/library_services.h"
#include "net/net_services.h"
#include "net/package_download.h"
#include "platform/desktop/desktop_opener.h"
#include "platform/desktop/environment.h"
#include "platform/desktop/shell.h"
#include "platform/desktop/shell_dialogs.h"
#include "platform/wine/launch.h"
#include "platform/wine/wine_prefixes.h"
#include "state/window_state.h"
#include "toolkit/bindings.h"
#include "toolkit/popup_menu.h"

namespace korvana {

// What the window is given from outside: the settings file, where the game folder is looked up,
// and the ways out to dialogs, the desktop and wine. Tests give fakes.
struct WindowSetupOptions {
    SettingsFile settings;
    std::optional<std::string> gameFolder{};  // --game: used for this run, not saved
    bool demo = false;                         // gameFolder is the demo folder, never saved
    InstallPathLookup findInstallPath{};
    std::unique_ptr<FolderBrowser> folders{};  // may be null (no dialog program)
    std::unique_ptr<FileDialog> files{};       // may be null
    std::unique_ptr<DesktopShell> desktop{};   // the desktop's own when null
    OpenerProblem openerProblem{};             // set with the desktop's own
    GameProgramStart startProgram = startGameLauncher;
    // (installer, game folder, what to do once it has ended)
    std::function<StartOutcome(const std::filesystem::path&, const std::filesystem::path&, std::function<void()>)>
        startInstaller = startInstallerInGamePrefix;
    std::function<bool(const std::string&)> openInBrowser = openAddressInBrowser;
    Notice* notice = nullptr;  // the drawn message box when null
    // The korvana program whose commands write the diagnostics (korvana status).
    std::filesystem::path program = programFile();
    int showEffect = 1;        // 0 shows the window at once
    // The built-in background, decoded meanwhile by start-up; decoded by the window when not valid.
    std::shared_future<ImagePtr> decodedBackground{};
    // Files the program was started with (a ZIP opened with Korvana or dropped on its launcher):
    // added to the library, as dropped files are, once the game folder is known.
    std::vector<std::string> filesToAdd{};
};

// The built-in background picture, decoded.
ImagePtr decodeBuiltInBackground();

class MainWindow {
public:
    MainWindow(Host& host, WindowSetupOptions options);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The start-up sequence up to the shown window; false when the window cannot be made.
    bool open();
    // The message loop, until the window is closed; then the end of the run. Returns the exit
    // status. Background work that only waits for the network is not waited for.
    int run();

    // Click handlers and commands.
    void showPage(Tab tab);
    void backToTiles();
    void launchGame();
    void openCategory(int tile);
    void openLibrary();
    // The 方案 box, over what the game folder holds.
    void openLooks();
    void stepItem(int step);
    // A caption button's click; at is the mouse position in the window.
    void onCaptionCommand(int kind, LParam at = 0);
    void runMenuCommand(int command);
    void addDroppedFile(const std::string& path);
    // The files the program was started with: the library view opens and each ZIP is added;
    // any other file is refused with a notice.
    void addGivenFiles();
    void restoreDefaultBackground();
    void exitProgram();
    // "导出诊断信息": the log and the status report in a ZIP on the desktop.
    void exportDiagnostics();

    // What tests look at.
    WindowControls& controls() { return controls_; }
    WindowState& state() { return state_; }
    WindowId id() const { return id_; }
    // 1 stretches the preview, 2 centres it (shrunk when too large).
    int previewMode() const { return previewMode_; }
    const std::string& backgroundBytes() const { return backgroundBytes_; }
    // Waits, handling the window's messages, until no background work is left.
    void waitForBackgroundWork();
    bool backgroundIdle() const;
    Ex_PopupMenu& titleMenu() { return titleMenu_; }
    Ex_PopupMenu& libraryMenu() { return libraryMenu_; }

private:
    // Start-up, step by step.
    void createControls(Stage stage);
    void applyGameFolder();
    void showPackageVersion(const GameOperation& game);
    void loadCustomBackground(const GameOperation& game);
    // The remote switch and the weekly heroes, each on a thread of its own; once.
    void startNetworkReads();
    void startWeeklyHeroes();
    void startUpdateCheck();
    void hookWindowEvents();
    void saveGameFolderUnlessDemo();
    // A typed game folder, once the field is left: said when it is none, saved when the save box
    // is ticked.
    void checkTypedGameFolder();
    // Whether the folder in the field is a game folder; if not, says so and unticks the save box.
    bool gameFolderAccepted();
    bool handleKey(WParam key);

    // Pages and views.
    void setShown(Ex_Control& control, bool shown);
    void showTabs(bool shown);
    void showTiles(bool shown);
    void showViewButtons(bool shown);
    void setPreviewMode(int mode);
    void resetPreview();
    bool libraryViewOpen() const;
    void showDropHint();  // while the library view shows an empty list
    void showLibraryFilter();  // the text typed into the library list, above it

    // Menus.
    void buildMenus();
    void buildTitleMenu();
    // Back to the state before the last steps operations, off the window thread; a point chosen
    // from the history is asked about first.
    void undoSteps(std::size_t steps, bool askFirst);
    void popUpMenu(Ex_PopupMenu& menu, LParam at);

    // Caption commands.
    void showContactText();
    void chooseBackground();
    void setBackground(std::string bytes);

    // The state check: at start only when something can be repaired; from the tools page always.
    void startStartupCheck();
    void checkAndOfferRepair(const GameOperation& game, bool atStart);
    // "查看内容": the selected library package's files in a scrollable box.
    void showPackageContents(const GameOperation& game);

    // Looks: a button of the 方案 box, and the file work behind it (off the window thread).
    void runLookAction(LookAction action, const std::string& selected);
    void saveCurrentLook(const std::string& name);
    void applyNamedLook(const GameOperation& game, const std::string& name);
    // The box's rows as they stand now, sent to the box; select names the row to select.
    void showLookRows(const GameOperation& game, const std::string& select = {});

    // Work off the window thread.
    bool fileDialogAvailable();  // says so when there is none
    void openResourceListFile();
    void exportSelectedPackage(const GameOperation& game);
    // Runs job on the files lane as one operation on the game folder as the field holds it now.
    void onFiles(std::string_view key, std::function<void(const GameOperation&)> job);
    // The game folder as the field holds it now, for an operation on the window thread.
    GameOperation gameOperation() const { return GameOperation(state_.gameFolderEdit.get()); }
    void onNetwork(std::string_view key, std::function<void()> job);
    // The job, written to the operation log when it changes the game folder or asks the network.
    std::function<void()> logged(std::string key, std::function<void()> job);
    // Opens a page the update notice names; says why when it cannot.
    void openNoticePage(std::string_view key, PageOpening (*open)(const NetServices&));
    LibraryServices libraryServices();
    LibraryServices libraryServices(DesktopShell& desktop);
    NetServices netServices();
    // Lives as long as the window: the detection thread holds on to it.
    GameFolderServices& folderServices() { return *folderServices_; }

    Host& host_;
    WindowSetupOptions options_;
    WindowState state_;
    WindowControls controls_;
    std::unique_ptr<WindowNotice> windowNotice_;
    std::unique_ptr<OperationNotice> operationNotice_;
    Notice* notice_ = nullptr;
    WindowId id_ = 0;
    std::string backgroundBytes_;
    ImagePtr defaultPreview_;
    int previewMode_ = 1;
    bool hasFileDialog_ = false;
    std::string folderApplied_;
    std::string folderBeforeTyping_;  // the game-folder field when it took the focus
    bool assignmentsLoaded_ = false;
    bool networkReadsStarted_ = false;
    std::vector<FieldBinding> bindings_;
    Ex_PopupMenu titleMenu_, libraryMenu_;
    LooksBox looksBox_;
    std::optional<GameFolderServices> folderServices_;
    std::unique_ptr<PackageDownloads> downloads_;
    std::promise<void> switchRead_;
    std::shared_future<void> switchKnown_;
    std::promise<void> detectionDone_;
    BackgroundLane files_;
    BackgroundLanes network_;
    BackgroundThreads threads_;
};

}  // namespace korvana
