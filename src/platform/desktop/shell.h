#pragma once
// platform/desktop owns the user's session: dialogs, the desktop's programs, the environment,
// child processes and the display scale. It never starts a program through a shell.
//
// Dialogs and desktop services the handlers ask for. The program gives zenity-based ones;
// tests give fakes.
#include <memory>
#include <string>

namespace korvana {

class FolderBrowser {
public:
    virtual ~FolderBrowser() = default;
    // The chosen folder, or the empty text when cancelled.
    virtual std::string chooseFolder(const std::string& title) = 0;
};

// zenity's folder dialog (it has an edit line for typing a path); nullptr when zenity is missing.
std::unique_ptr<FolderBrowser> makeZenityFolderBrowser();

}  // namespace korvana
