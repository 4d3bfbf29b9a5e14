#pragma once
// Mounting a category's item: applies the current item of the open category to the game folder.
#include "game/catalogue.h"
#include "game/package_contents.h"
#include "state/download_request.h"
#include "state/notice.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kMountDoneText = "挂载完成";
inline constexpr const char* kMountFailedPrefix = "挂载失败：";
inline constexpr const char* kNoItemChosenText = "请选择一个美化方案！";
inline constexpr const char* kDownloadQuestionText = "文件不存在，程序将要下载该资源确定继续吗？ ";
inline constexpr const char* kMountedFolderPath = "\\Game\\Korvana";
inline constexpr const char* kLobbySwfPath = "\\Air\\mod\\lp\\themes\\parchment\\newPlayerLandingPageAssets.swf";

// Mounts, restores or extracts the current item of currentCategory; a missing package turns
// into the download question and, on Yes, a download request for the category's download key.
// A package that shares files with other mounted packages says so in its done notice, naming
// them by nameOf.
void mountCategoryItem(WindowState& state, const GameOperation& game, Notice& notice, DownloadRequester& downloads,
                       const PackageNamer& nameOf = {});

// Takes a list category back to the game's default: clears its entry, writes [挂载] = "0" and
// rebuilds the resource list. The mounted file stays on disk. Other kinds have nothing to restore.
void restoreCategoryDefault(WindowState& state, const GameOperation& game, Notice& notice, const Category& category);

// What a killed run left behind is mended: the game's lobby file that a lobby extraction set
// aside comes back (when no extraction runs on the folder), and a download's file that no
// download holds any more is removed. Every command and the window's start call it.
void mendWhatKilledRunsLeft(const GameOperation& game);

}  // namespace korvana
