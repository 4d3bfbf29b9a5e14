#include "app/window/main_window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/net_settings.h"
#include "app/window/window_operations.h"
#include "game/catalogue.h"
#include "library/restore_points.h"
#include "game/category_mount.h"
#include "game/mount_state.h"
#include "library/library_index.h"
#include "library/package_filter.h"
#include "net/update_notice.h"
#include "net/weekly_heroes.h"
#include "platform/desktop/desktop_opener.h"
#include "platform/desktop/heap_memory.h"
#include "platform/fs/files.h"
#include "platform/gfx/gfx.h"
#include "toolkit/toolkit.h"

namespace korvana {
namespace {

constexpr int kWindowWidth = 800, kWindowHeight = 500;
constexpr int kWindowFlags = 244;  // close, minimise and the command buttons 32, 64 and 128
constexpr const char* kSkinFolderPath = "\\Skin";
constexpr const char* kCustomBackgroundPath = "\\Skin\\BackSkin.jpg";

constexpr const char* kBuiltInBackground = "background.jpg";

std::string builtInBackground() { return std::string(embeddedAsset(kBuiltInBackground)); }

// Stands in when there is no dialog program: every choice is a cancel.
class NoFileDialog : public FileDialog {
public:
    std::string chooseFile(const std::string&, const std::string&, const std::filesystem::path&) override {
        return {};
    }
};

// Dialogs of another program take the keyboard; without a window manager nothing gives it back,
// so the window takes it again once the choice is made.
class RaisingFileDialog : public FileDialog {
public:
    RaisingFileDialog(std::unique_ptr<FileDialog> dialog, std::function<void()> raise)
        : dialog_(std::move(dialog)), raise_(std::move(raise)) {}
    std::string chooseFile(const std::string& title, const std::string& filter,
                           const std::filesystem::path& startFolder) override {
        std::string chosen = dialog_->chooseFile(title, filter, startFolder);
        raise_();
        return chosen;
    }

private:
    std::unique_ptr<FileDialog> dialog_;
    std::function<void()> raise_;
};

class RaisingFolderBrowser : public FolderBrowser {
public:
    RaisingFolderBrowser(std::unique_ptr<FolderBrowser> browser, std::function<void()> raise)
        : browser_(std::move(browser)), raise_(std::move(raise)) {}
    std::string chooseFolder(const std::string& title) override {
        std::string chosen = browser_->chooseFolder(title);
        raise_();
        return chosen;
    }

private:
    std::unique_ptr<FolderBrowser> browser_;
    std::function<void()> raise_;
};

}  // namespace

ImagePtr decodeBuiltInBackground() { return LoadImageBytes(embeddedAsset(kBuiltInBackground)); }

MainWindow::MainWindow(Host& host, WindowSetupOptions options)
    : host_(host), options_(std::move(options)), switchKnown_(switchRead_.get_future().share()) {
    hasFileDialog_ = options_.files != nullptr;
    if (!options_.files) options_.files = std::make_unique<NoFileDialog>();
    const auto raise = [this] { host_.post([&host = host_, id = id_] { host.raise(id); }); };
    options_.files = std::make_unique<RaisingFileDialog>(std::move(options_.files), raise);
    if (options_.folders) options_.folders = std::make_unique<RaisingFolderBrowser>(std::move(options_.folders), raise);
    if (!options_.desktop) {
        options_.desktop = makeXdgDesktopShell();
        options_.openerProblem = desktopOpenerProblem;
    }
    fillCatalogueLists(state_);
}

MainWindow::~MainWindow() {
    if (windowNotice_) windowNotice_->close();
    files_.dropWaiting();
    network_.dropWaiting();
    waitForBackgroundWork();
    downloads_.reset();
    bindings_.clear();
    if (id_ && host_.isWindow(id_)) host_.destroyWindow(id_);
}

NetServices MainWindow::netServices() {
    NetServices services{*notice_, readNetSettings(options_.settings)};
    services.openInBrowser = options_.openInBrowser;
    services.startInstaller = options_.startInstaller;
    services.showUpdateSummary = [this] { runMenuCommand(kUpdateSummary); };
    services.awaitDownloadSwitch = [known = switchKnown_] { known.wait(); };
    return services;
}

LibraryServices MainWindow::libraryServices() { return libraryServices(*options_.desktop); }

LibraryServices MainWindow::libraryServices(DesktopShell& desktop) {
    return {*notice_, *options_.files, desktop, *downloads_, options_.settings, {}};
}

bool MainWindow::open() {
    Ex_Init();
    WindowSetup setup;
    setup.title = "Korvana";
    setup.rect = {50, 50, kWindowWidth, kWindowHeight};
    setup.minimizeBox = true;
    id_ = host_.createWindow(setup);
    if (!id_) return false;
    host_.prepareFirstFrame(id_);
    windowNotice_ = std::make_unique<WindowNotice>(host_, id_);
    // Errors of a job are its result in the operation log.
    operationNotice_ = std::make_unique<OperationNotice>(options_.notice ? *options_.notice : *windowNotice_);
    notice_ = operationNotice_.get();
    folderServices_.emplace(GameFolderServices{*notice_, options_.settings, options_.findInstallPath});
    downloads_ = std::make_unique<PackageDownloads>(state_, netServices());

    // Task place B.
    state_.selectedServerCode.set(kNoServerChosen);
    backgroundBytes_ = builtInBackground();
    // Handed over, not kept: the window lets the decoded picture go once it is drawn.
    ImagePtr decoded = options_.decodedBackground.valid() ? options_.decodedBackground.get() : nullptr;
    options_.decodedBackground = {};
    if (!controls_.mainWindow.Attach(id_, {.backgroundImage = backgroundBytes_,
                                           .decodedBackground = std::move(decoded),
                                           .backgroundColour = kNoColour,
                                           .flags = kWindowFlags,
                                           .imageMode = 1,
                                           .resizable = false,
                                           .dragByClient = true,
                                           .reserved32 = 1,
                                           .blur = true}))
        return false;
    // The preview frame is hidden until a category opens; its default picture is given then.
    createControls(Stage::Layout);
    buildMenus();
    hookWindowEvents();  // task places C and E

    if (options_.gameFolder) {
        state_.gameFolderEdit.set(*options_.gameFolder);
        state_.标签1.set("1");
        detectionDone_.set_value();
    } else {
        auto detection = std::make_shared<std::thread>(applySavedSettings(state_, folderServices()));
        threads_.start([this, detection] {
            detection->join();
            // The folder may have been found only now: what start-up read below it is read
            // again before the update check looks at it.
            host_.call([this] {
                applyGameFolder();
                startStartupCheck();
                addGivenFiles();
            });
            detectionDone_.set_value();
        });
    }
    createControls(Stage::Settings);
    createControls(Stage::Heroes);
    createControls(Stage::DropHint);
    applyGameFolder();

    // Nothing of the network is waited for: its threads start once the first frame is shown,
    // and leave the window's first drawing the processor to itself.
    controls_.mainWindow.ShowAnimated(options_.showEffect, 200, [this] { startNetworkReads(); });
    startNetworkReads();  // when no frame was shown
    releaseFreeHeapPages();  // what the start drew on its way
    controls_.mainWindow.SetCloseEffect(2);
    windowNotice_->windowShown();
    startUpdateCheck();  // task place F
    if (options_.gameFolder) startStartupCheck();
    bindings_.push_back(bindList(controls_.libraryList, state_.libraryList));
    controls_.libraryList.FilterByTyping(matchesPackageFilter);
    controls_.libraryList.OnFilterChange([this](Ex_ListView&) { showLibraryFilter(); });
    bindings_.emplace_back(state_.libraryList, controls_.dropHintLabel.Handle(), [this] {
        showDropHint();
        showLibraryFilter();  // rows that came or went may change what the filter finds
    });
    if (options_.gameFolder) addGivenFiles();
    return true;
}

void MainWindow::applyGameFolder() {
    const GameOperation game = gameOperation();
    if (game.root() == folderApplied_ && game.hasFolder()) return;
    folderApplied_ = game.root();
    // Whatever the folder's into.ini records is what is mounted now, also when the folder was
    // found rather than saved: a later mount rebuilds the list from these entries.
    if (game.hasFolder()) {
        mendWhatKilledRunsLeft(game);
        loadMountState(state_, game, true);
    }
    showPackageVersion(game);
    loadCustomBackground(game);
    applyUpdateCheckSetting(state_, game);
    // Task place G: the packages the user gave to categories join the item lists once.
    if (game.hasFolder() && !assignmentsLoaded_) {
        loadLibraryAssignments(state_, game);
        assignmentsLoaded_ = true;
    }
}

void MainWindow::showPackageVersion(const GameOperation& game) {
    const IniDocument mountState = readMountStateFile(game);
    state_.packageVersionLabel.set("美化包版本：" + mountState.get("美化包", "当前版本号") + "  " +
                                   mountState.get("美化包", "安装事件时间"));
}

void MainWindow::loadCustomBackground(const GameOperation& game) {
    if (!game.hasFolder()) return;
    if (const auto skin = game.file(kSkinFolderPath); skin && !folderExists(*skin)) makeFolders(*skin);
    const auto custom = game.file(kCustomBackgroundPath);
    if (!custom || !fileExists(*custom)) return;
    if (auto bytes = readFile(*custom); bytes && LoadImageBytes(*bytes)) setBackground(std::move(*bytes));
}

void MainWindow::setBackground(std::string bytes) {
    backgroundBytes_ = std::move(bytes);
    controls_.mainWindow.SetBackground(backgroundBytes_, std::nullopt, 1);
}

void MainWindow::startNetworkReads() {
    if (std::exchange(networkReadsStarted_, true)) return;
    // Task place A: only downloads wait for the remote switch.
    threads_.start([this, settings = readNetSettings(options_.settings)] {
        std::optional<LoggedOperation> logged;
        if (!settings.switchPage.empty()) logged.emplace("switch", std::vector<std::string>{});
        const SwitchReading reading = fetchRemoteSwitch(settings);
        state_.downloadsAllowed.setTicked(reading.allowed);
        if (logged) logged->finish((reading.allowed ? "允许：" : "不允许：") + reading.why);
        switchRead_.set_value();
    });
    startWeeklyHeroes();  // task place D
}

void MainWindow::startWeeklyHeroes() {
    threads_.start([this, settings = readNetSettings(options_.settings)] {
        std::optional<LoggedOperation> logged;
        if (!settings.weeklyHeroes.empty()) logged.emplace("weekly-heroes", std::vector<std::string>{});
        int pictures = 0;
        const std::string problem = loadWeeklyHeroes(settings, [this, &pictures](int box, std::string picture) {
            // Decoded here, off the window's thread; a picture that does not decode leaves its box alone.
            std::string jpeg = squareJpeg(picture, kHeroPictureSize);
            if (jpeg.empty()) return;
            ++pictures;
            host_.post([this, box, jpeg = std::move(jpeg)] {
                controls_.heroPictures[static_cast<size_t>(box)].Image(jpeg);
            });
        });
        if (logged) logged->finish(problem.empty() ? "收到 " + std::to_string(pictures) + " 张图片" : problem);
    });
}

void MainWindow::startUpdateCheck() {
    const bool asks = state_.autoUpdateCheck.ticked() && !readNetSettings(options_.settings).noticePage.empty();
    auto check = std::make_shared<std::thread>(
        startStartupUpdateCheck(state_, netServices(), detectionDone_.get_future().share()));
    threads_.start([this, check, asks] {
        std::optional<LoggedOperation> logged;
        if (asks) logged.emplace("startup-check", std::vector<std::string>{});
        check->join();
        if (logged && state_.latestVersionText.get().empty()) logged->finish("未读到最新版本");
        else if (logged) logged->finish("最新版本：" + state_.latestVersionText.get());
    });
}

bool MainWindow::backgroundIdle() const {
    return files_.idle() && network_.idle() && threads_.allDone() && !(downloads_ && downloads_->busy());
}

void MainWindow::waitForBackgroundWork() {
    while (!backgroundIdle()) {
        host_.processPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int MainWindow::run() {
    Message message;
    while (host_.isWindow(id_) && host_.getMessage(message)) host_.dispatch(message);
    // The end of the run: file work in progress is finished; requests that only wait for a
    // server are not waited for.
    windowNotice_->close();
    files_.dropWaiting();
    network_.dropWaiting();
    while (!files_.idle()) {
        host_.processPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!network_.idle() || !threads_.allDone() || downloads_->busy()) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}

void MainWindow::exitProgram() { host_.postMessage(id_, WM_CLOSE, 0, 0); }

void MainWindow::onFiles(std::string_view key, std::function<void(const GameOperation&)> job) {
    // The folder is read when the job is asked for and opened once when it starts: an edit of the
    // field meanwhile sends none of its steps elsewhere.
    files_.run(key, logged(std::string(key), [this, key = std::string(key), folder = state_.gameFolderEdit.get(),
                                              job = std::move(job)] {
                   GameOperation game(folder);
                   takeRestorePoints(game, windowRestorePointName(key, state_));
                   job(game);
               }));
}

void MainWindow::onNetwork(std::string_view key, std::function<void()> job) {
    network_.run(key, logged(std::string(key), std::move(job)));
}

std::function<void()> MainWindow::logged(std::string key, std::function<void()> job) {
    return [this, key = std::move(key), job = std::move(job)] {
        std::optional<LoggedOperation> operation;
        if (auto what = windowOperation(key, state_)) operation.emplace(what->name, what->arguments);
        job();
    };
}

}  // namespace korvana
