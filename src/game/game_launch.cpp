#include "game/game_launch.h"

#include "game/game_root.h"
#include "platform/files.h"
#include "state/notice.h"

namespace korvana {

std::string launchGame(const WindowState& state, const GameProgramStart& start) {
    const std::string root = gameRoot(state);
    const auto launcher = gameFile(state, kGameLauncherPath);
    if (root.empty() || !launcher) return kNoGameFolderText;
    if (!fileExists(*launcher)) return "找不到 " + launcher->string();
    switch (start(*launcher, root, {})) {
        case ProgramStart::Started: return {};
        case ProgramStart::NoWine: return "没有找到 wine，请先安装 wine";
        case ProgramStart::Failed: break;
    }
    return "无法启动 " + launcher->string();
}

}  // namespace korvana
