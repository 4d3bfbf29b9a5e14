#pragma once
// A game folder with the library's services faked: dialogs answer from a queue, the desktop is
// a folder of the test, downloads are recorded.
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "library/library_services.h"
#include "state/window_state.h"
#include "support/game_fixture.h"
#include "support/scripted_notice.h"

namespace korvana::test {

class QueuedFileDialog : public FileDialog {
public:
    std::string chooseFile(const std::string&, const std::string& filter, const std::filesystem::path&) override;
    std::deque<std::string> answers;  // empty answers mean "cancelled"
    std::vector<std::string> filters;  // the filter of every dialog shown
};

class FolderDesktop : public DesktopShell {
public:
    explicit FolderDesktop(std::filesystem::path desktop) : desktop_(std::move(desktop)) {}
    std::filesystem::path desktopFolder() override { return desktop_; }
    bool openWithAssociatedProgram(const std::filesystem::path& path) override;
    std::vector<std::filesystem::path> opened;

private:
    std::filesystem::path desktop_;
};

class RecordedDownloads : public DownloadRequester {
public:
    void requestPackageDownload(WindowState& state, const GameOperation& game) override;
    std::vector<std::string> requested;
};

class LibraryFixture {
public:
    LibraryFixture();

    // A source file outside the game folder, named name.
    std::filesystem::path sourceFile(const std::string& name, std::string_view content);
    // Adds a package (a ZIP archive holding content, see zipHolding) through the dialog path;
    // returns whether a row was added.
    bool add(const std::string& name, std::string_view content = "PK-data");
    // Selects the first row named name, as a click would.
    void select(const std::string& name);
    // Writes add.ini (given in UTF-8) in GBK, as an editor would.
    void writeIndex(const std::string& utf8) const;
    // add.ini as UTF-8 text ("<missing>" when absent).
    std::string indexText() const;
    std::string read(const std::string& section, const std::string& key) const;
    // The cells 1, 3, 4, 5 of every row, joined by "|".
    std::vector<std::string> rows() const;
    std::filesystem::path path(std::string_view relative) const { return game / relative; }

    GameFolderFixture game;
    WindowState state;
    ScriptedNotice notice;
    QueuedFileDialog files;
    FolderDesktop desktop;
    RecordedDownloads downloads;
    SettingsFile settings;
    int pendingCalls = 0;
    LibraryServices services;
};

}  // namespace korvana::test
