#include "game/game_launch.h"

#include "game/game_root.h"
#include "platform/wine_prefixes.h"

namespace korvana {

ProgramStart launchGame(const WindowState& state) {
    const auto launcher = gameFile(state, kGameLauncherPath);
    if (!launcher) return ProgramStart::Failed;
    return startInGamePrefix(*launcher, gameRoot(state));
}

}  // namespace korvana
