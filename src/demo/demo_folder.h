#pragma once
// The demo game folder: a stand-in game folder in the user's data folder with a package and a
// preview for every built-in item and a small user library, so that the whole program can be
// tried without the game. Only --demo uses it; it is never chosen by itself.
#include <filesystem>
#include <string>

#include "platform/desktop/environment.h"

namespace korvana {

// $XDG_DATA_HOME/korvana/demo, else ~/.local/share/korvana/demo; empty without a home folder.
// Inline, so that the command line, which links no drawing library, finds it too.
inline std::filesystem::path demoFolderPath() {
    const auto data = userDataFolder();
    return data.empty() ? std::filesystem::path() : data / "demo";
}

struct DemoFolder {
    std::filesystem::path path;  // empty when it could not be made
    std::string error;           // a Chinese message when it could not be made
};

// The demo folder, made on first use and reused as the user left it; reset lays it out afresh.
// A new folder is laid out beside it and renamed into place, so the folder is whole or absent.
DemoFolder prepareDemoFolder(bool reset);

// Lays the demo out into root (which must not exist yet). Empty on success, else the reason.
std::string layOutDemo(const std::filesystem::path& root);

}  // namespace korvana
