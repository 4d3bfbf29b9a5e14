#pragma once
// "启动游戏": the game's launcher, run through wine.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/fs/game_operation.h"
#include "platform/wine/launch.h"

namespace korvana {

inline constexpr const char* kGameLauncherPath = "\\TCLS\\Client.exe";
inline constexpr const char* kLaunchFailedPrefix = "启动游戏失败：";

// Starts a program of the game folder without waiting for it to end: (program, game folder).
// The program's is startGameLauncher: through the wine of the folder's Wine prefix, watched for
// its first seconds.
using GameProgramStart = std::function<StartOutcome(const std::filesystem::path&, const std::filesystem::path&)>;

// Starts "\TCLS\Client.exe" below the game folder. Returns why it could not be started (no game
// folder, no launcher, no wine able to run it, wine's own refusal), or the empty text when it started.
std::string launchGame(const GameOperation& game, const GameProgramStart& start);

}  // namespace korvana
