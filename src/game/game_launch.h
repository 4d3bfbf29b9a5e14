#pragma once
// "启动游戏": the game's launcher, run through wine.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/launch.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kGameLauncherPath = "\\TCLS\\Client.exe";
inline constexpr const char* kLaunchFailedPrefix = "启动游戏失败：";

// Starts a program of the game folder (its launcher, a downloaded installer) without waiting:
// (program, game folder, what to do once it has ended). The program's is startInGamePrefix, in
// the folder's Wine prefix.
using GameProgramStart = std::function<ProgramStart(const std::filesystem::path&, const std::filesystem::path&,
                                                    std::function<void()>)>;

// Starts "\TCLS\Client.exe" below the game folder. Returns why it could not be started (no game
// folder, no launcher, no wine), or the empty text when it started.
std::string launchGame(const WindowState& state, const GameProgramStart& start);

}  // namespace korvana
