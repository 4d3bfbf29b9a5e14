#pragma once
// The open-file dialog and the desktop services of the library commands. The program uses
// zenity and the xdg tools; tests give fakes.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korvana {

// A filter as the commands write it: "ZIP|*.zip" or "BMP,JPG,PNG,GIF|*.bmp;*.jpg;*.png;*.gif".
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};
FileFilter parseFileFilter(const std::string& filter);

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // The full path of the one chosen file, or the empty text when cancelled. The dialog opens
    // in startFolder when it names a folder, else where the dialog program likes.
    virtual std::string chooseFile(const std::string& title, const std::string& filter,
                                   const std::filesystem::path& startFolder) = 0;
};

class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // The user's desktop folder.
    virtual std::filesystem::path desktopFolder() = 0;
    // Opens a file or folder with the program the desktop associates with it.
    virtual bool openWithAssociatedProgram(const std::filesystem::path& path) = 0;
};

// zenity's file dialog; nullptr when zenity is missing.
std::unique_ptr<FileDialog> makeZenityFileDialog();
// xdg-user-dir DESKTOP (else ~/Desktop) and xdg-open.
std::unique_ptr<DesktopShell> makeXdgDesktopShell();

}  // namespace korvana
