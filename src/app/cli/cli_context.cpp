#include "app/cli/cli_context.h"

#include <algorithm>
#include <iostream>

#include "game/catalogue.h"
#include "game/game_root.h"
#include "game/mount_state.h"
#include "game/mount_worker.h"
#include "library/library_index.h"
#include "platform/fs/files.h"

namespace korvana {

CliContext::CliContext(std::optional<bool> answer, SettingsFile settingsFile, InstallPathLookup lookup)
    : notice(answer), settings(std::move(settingsFile)), services{notice, settings, std::move(lookup)} {
    fillCatalogueLists(state);
}

bool CliContext::hasFlag(const std::string& flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

bool CliContext::flagsAgree(const std::string& flag, const std::string& contrary) {
    if (!hasFlag(flag) || !hasFlag(contrary)) return true;
    fail(2, flag + " 和 " + contrary + " 不能同时使用");
    return false;
}

int CliContext::fail(int status, const std::string& text) {
    std::cerr << shownLines(text) << std::endl;
    notice.noteFailure(text);
    return status;
}

bool CliContext::prepareGameFolder() { return knowGameFolder(true); }

bool CliContext::readGameFolder() { return knowGameFolder(false); }

bool CliContext::knowGameFolder(bool mendLeftovers) {
    if (gameOption) {
        state.gameFolderEdit.set(*gameOption);
        state.标签1.set("1");
        folderSource = gameOptionName;
    } else {
        applySavedSettings(state, services).join();
        folderSource = state.标签2.get() == "1" && !gameRoot(state).empty() ? "保存的设置" : "注册表";
    }
    if (gameRoot(state).empty()) {
        if (gameOption) tell(notice, kNoGameFolderText, NoticeIcon::Error);
        return false;
    }
    // A file or FIFO in its place has no mount state: reading one as into.ini shows nonsense.
    if (!folderExists(FilePath(gameRoot(state)))) {
        tell(notice, "游戏路径不是文件夹：" + shownValue(gameRoot(state)), NoticeIcon::Error);
        return false;
    }
    // Each command is a run of its own: it takes the folder's mount state as it stands, so that
    // one mount does not drop what earlier commands mounted.
    if (!pinnedGameFolder) pinnedGameFolder.emplace(gameRoot(state));
    if (mendLeftovers) mendWhatKilledRunsLeft(state);
    loadMountState(state, true);
    applyUpdateCheckSetting(state);
    loadLibraryAssignments(state);
    return true;
}

}  // namespace korvana
