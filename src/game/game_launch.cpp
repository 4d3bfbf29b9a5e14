/*
 * Checks that the launcher exists below the game folder, then passes it to the start callback and
 * returns that call's failure text.
 */
#include "game/game_launch.h"

#include "platform/fs/files.h"
#include "state/notice.h"

namespace korvana {

std::string launchGame(const GameOperation& game, const GameProgramStart& start) {
    const auto launcher = game.file(kGameLauncherPath);
    if (!launcher) return kNoGameFolderText;
    if (!fileExists(*launcher)) return "找不到 " + launcher->string();
    return start(*launcher, game.root()).failure;
}

}  // namespace korvana
