#pragma once
// "启动游戏": the game's launcher, run through wine.
#include "platform/launch.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kGameLauncherPath = "\\TCLS\\Client.exe";

// Starts "\TCLS\Client.exe" below the game folder without waiting, in the Wine prefix the folder
// belongs to (the one it was found in). Failed without a game folder.
ProgramStart launchGame(const WindowState& state);

}  // namespace korvana
