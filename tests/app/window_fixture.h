#pragma once
// The main window on the memory host, over a fixture game folder, with scripted notices and
// fake dialogs, desktop and program start.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "platform/host/memory_host.h"
#include "support/game_fixture.h"
#include "support/scoped_variable.h"
#include "support/scripted_notice.h"
#include "support/temp_dir.h"

namespace korvana::test {

struct FakeFiles : FileDialog {
    std::string answer;
    std::vector<std::string> filters;
    std::vector<std::filesystem::path> startFolders;
    std::string chooseFile(const std::string&, const std::string& filter,
                           const std::filesystem::path& startFolder) override {
        filters.push_back(filter);
        startFolders.push_back(startFolder);
        return answer;
    }
};

struct FakeFolders : FolderBrowser {
    std::string answer;
    std::string chooseFolder(const std::string&) override { return answer; }
};

struct FakeDesktop : DesktopShell {
    std::filesystem::path desktop;
    std::vector<std::filesystem::path> opened;
    std::filesystem::path desktopFolder() override { return desktop; }
    bool openWithAssociatedProgram(const std::filesystem::path& path) override {
        opened.push_back(path);
        return true;
    }
};

// A small picture of one colour, as PNG bytes.
std::string solidPicture(Argb colour, int width = 8, int height = 8);

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window on the fixture folder (as --game does) unless told otherwise.
    void open(bool withGameFolder = true);
    // Lets background work end and its effects reach the controls.
    void settle();
    void click(int x, int y);  // a point of the screen, in pixels
    void clickControl(const Ex_Control& control);
    void key(unsigned virtualKey, WParam modifiers = 0);
    std::vector<std::string> noticeTexts() const { return notice.texts(); }
    // Visibility of every control of the table by name; a name shared by several controls
    // (tiles, hero pictures) is visible when any of them is.
    std::map<std::string, bool> visibility();
    std::filesystem::path settingsPath() const { return temp / "config.ini"; }
    std::filesystem::path operationLog() const { return temp / "state" / "korvana" / "korvana.log"; }
    // The preview frame's middle pixel.
    Argb previewPixel();

    std::unique_ptr<MemoryHost> host;
    TempDir temp;
    // The window's jobs write the operation log here, not into the user's.
    ScopedVariable stateHome{"XDG_STATE_HOME", (temp / "state").string()};
    GameFolderFixture game;
    ScriptedNotice notice;
    FakeFiles* files = nullptr;
    FakeFolders* folders = nullptr;
    FakeDesktop* desktop = nullptr;
    OpenerProblem openerProblem;  // why the desktop's opener cannot run; none when empty
    std::vector<std::filesystem::path> started;
    StartOutcome startAnswer{true, {}};
    InstallPathLookup lookup;
    bool demo = false;              // the fixture folder stands for the demo folder
    bool drawnNotices = false;      // the real message box instead of the scripted notice
    double scale = 1;               // the screen scale the window opens at
    std::vector<std::string> filesToAdd;  // the files the program is started with
    std::unique_ptr<MainWindow> window;
};

}  // namespace korvana::test
