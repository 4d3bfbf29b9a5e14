#include "app/window_fixture.h"

#include "app/window/control_table.h"
#include "support/build_paths.h"

namespace korvana::test {

std::string solidPicture(Argb colour, int width, int height) {
    Bitmap bitmap(width, height);
    {
        // The Graphics ends with this block, before encodePng reads the bitmap.
        Graphics g(bitmap);
        g.clear(colour);
    }
    return encodePng(bitmap);
}

void MainWindowTest::SetUp() {
    host = createMemoryHost();
    setCurrentHost(host.get());
}

void MainWindowTest::TearDown() {
    // The window was given a reference to the host, so it goes first.
    window.reset();
    setCurrentHost(nullptr);
}

void MainWindowTest::open(bool withGameFolder) {
    WindowSetupOptions options{.settings = SettingsFile(settingsPath())};
    if (withGameFolder) options.gameFolder = game.root().string();
    options.findInstallPath = lookup;
    auto fileDialog = std::make_unique<FakeFiles>();
    auto folderDialog = std::make_unique<FakeFolders>();
    auto desktopShell = std::make_unique<FakeDesktop>();
    files = fileDialog.get();
    folders = folderDialog.get();
    desktop = desktopShell.get();
    desktop->desktop = temp / "Desktop";
    options.files = std::move(fileDialog);
    options.folders = std::move(folderDialog);
    options.desktop = std::move(desktopShell);
    options.openerProblem = openerProblem;
    options.startProgram = [this](const std::filesystem::path& exe, const std::filesystem::path&) {
        started.push_back(exe);
        return startAnswer;
    };
    options.startInstaller = [this](const std::filesystem::path& exe, const std::filesystem::path&,
                                    std::function<void()>) {
        started.push_back(exe);
        return startAnswer;
    };
    options.openInBrowser = [](const std::string&) { return true; };
    options.notice = drawnNotices ? nullptr : &notice;
    options.demo = demo;
    options.showEffect = 0;
    options.filesToAdd = filesToAdd;
    options.program = korvana::test::builtProgram();  // not the test program: its commands write the diagnostics
    host->setScale(scale);
    window = std::make_unique<MainWindow>(*host, std::move(options));
    ASSERT_TRUE(window->open());
    settle();
}

void MainWindowTest::settle() {
    // Work is awaited first, so messages it posts are already queued when the host processes them.
    window->waitForBackgroundWork();
    host->processPending();
}

void MainWindowTest::click(int x, int y) {
    host->click(window->id(), x, y);
    host->processPending();
    settle();
}

void MainWindowTest::clickControl(const Ex_Control& control) {
    const RectF r = control.rect();
    // rect() is in layout units while click() takes pixels. At scale 2 a control with x 100 and
    // width 40 is hit at (100 + 20) * 2 = 240.
    click(static_cast<int>((r.x + r.w / 2) * scale), static_cast<int>((r.y + r.h / 2) * scale));
}

void MainWindowTest::key(unsigned virtualKey, WParam modifiers) {
    host->setModifiers(modifiers);
    host->key(window->id(), virtualKey);
    host->processPending();
    // Cleared only after the key's messages have been handled, so that the handlers see the
    // modifiers and the next input does not.
    host->setModifiers(0);
    settle();
}

std::map<std::string, bool> MainWindowTest::visibility() {
    std::map<std::string, bool> shown;
    // A name seen for the first time starts as false, and a later hidden control of the same name
    // cannot undo a visible one.
    for (const ControlRow& row : controlTable(window->controls()))
        shown[std::string(row.name)] = shown[std::string(row.name)] || controlOf(row).visible();
    return shown;
}

Argb MainWindowTest::previewPixel() {
    const Ex_PictureBox& frame = window->controls().动画框;
    return frame.bitmap().pixel(frame.bitmap().width() / 2, frame.bitmap().height() / 2);
}

}  // namespace korvana::test
