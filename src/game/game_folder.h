#pragma once
// Where the game folder comes from: the saved setting, the registry, or the user's choice.
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "game/settings_file.h"
#include "platform/desktop/shell.h"
#include "platform/fs/game_operation.h"
#include "platform/wine/wine_prefixes.h"
#include "state/notice.h"
#include "state/window_state.h"

namespace korvana {

// Looks the game's install folder up (findGameInWinePrefixes in the program; a fake in tests).
using InstallPathLookup = std::function<std::optional<std::filesystem::path>()>;

// Said when a folder fails the game-folder check.
inline constexpr const char* kNotAGameFolderText = "路径错误，不能识别！";
// The game-folder check: "TCLS\Client.exe" and "Game\ClientZips.txt" exist below folder.
bool isGameFolder(std::string_view folder);
// The registry look-up over the Wine prefixes players use (knownWinePrefixes, in that order): the
// first install folder (the 32-bit view's, then the 64-bit one's) that passes the game-folder check.
std::optional<std::filesystem::path> findGameInWinePrefixes(const std::vector<WinePrefix>& prefixes);
std::optional<std::filesystem::path> findGameInWinePrefixes();

struct GameFolderServices {
    Notice& notice;
    const SettingsFile& settings;
    InstallPathLookup findInstallPath;
};

// Start-up: loads the saved folder and mount state, then starts detectGameFolder on a thread,
// which the caller joins before it ends.
std::thread applySavedSettings(WindowState& state, const GameFolderServices& services);
// Looks the folder up in the registry when none is known yet in this run.
void detectGameFolder(WindowState& state, const GameFolderServices& services);
// Whether config.ini says the saved path is loaded at start ([配置] 是否保存路径 is "1"): then
// the window's save box starts ticked.
bool savedPathIsLoaded(const SettingsFile& settings);
// Click handler of "设置游戏路径".
void chooseGameFolder(WindowState& state, const GameFolderServices& services, FolderBrowser& browser);
// Click handler of "是否游戏保存路径", after the box has changed.
void saveGameFolderSetting(WindowState& state, const GameFolderServices& services);
// "是否自动检测更新" as into.ini keeps it: a setting of the player's beside the mount state.
inline constexpr const char* kUpdateCheckSection = "检测更新";
inline constexpr const char* kUpdateCheckKey = "是否";
// Click handler of "是否自动检测更新", after the box has changed.
void saveUpdateCheckSetting(WindowState& state, const GameOperation& game, const GameFolderServices& services);
// Start-up: into.ini [检测更新] 是否 into 是否检测更新标签; ticks autoUpdateCheck for "1" or empty.
void applyUpdateCheckSetting(WindowState& state, const GameOperation& game);

}  // namespace korvana
