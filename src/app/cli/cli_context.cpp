#include "app/cli/cli_context.h"

#include <algorithm>
#include <iostream>

#include "game/catalogue.h"
#include "game/category_mount.h"
#include "game/game_folder.h"
#include "game/mount_state.h"
#include "library/library_index.h"
#include "library/restore_points.h"
#include "platform/fs/files.h"
#include "platform/text/text.h"

namespace korvana {

CliContext::CliContext(std::optional<bool> answer, SettingsFile settingsFile, InstallPathLookup lookup)
    : notice(answer), settings(std::move(settingsFile)), services{notice, settings, std::move(lookup)} {
    fillCatalogueLists(state);
}

bool CliContext::hasFlag(const std::string& flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::optional<std::string> CliContext::flagValue(const std::string& flag) const {
    const auto found = flagValues.find(flag);
    if (found == flagValues.end()) return std::nullopt;
    return found->second;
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

int CliContext::usageError(const std::string& problem) {
    return fail(2, problem + "\n用法：" + usageLine);
}

std::string usageArguments(const std::string& usage) {
    const std::string firstLine = usage.substr(0, usage.find('\n'));
    return std::string(trimBlanks(firstLine.substr(0, firstLine.find("  "))));
}

std::function<int(CliContext&)> withoutArguments(std::function<int(CliContext&)> run) {
    return [run = std::move(run)](CliContext& ctx) {
        if (!ctx.arguments.empty()) return ctx.usageError("多余的参数：" + ctx.arguments.front());
        return run(ctx);
    };
}

bool CliContext::prepareGameFolder(LibraryUse library) { return knowGameFolder(true, library); }

bool CliContext::readGameFolder() { return knowGameFolder(false, LibraryUse::Assignments); }

namespace {

// A folder given with --game must be a game folder, as one chosen with game-folder: nothing is
// written below any other. The text of the refusal, empty for a game folder.
std::string refusalOfGivenFolder(const std::string& folder) {
    if (!fileExists(FilePath(folder))) return "游戏路径不存在：" + folder;
    if (!folderExists(FilePath(folder))) return "游戏路径不是文件夹：" + folder;
    if (!isGameFolder(folder)) return std::string(kNotAGameFolderText) + "\n" + folder;
    return {};
}

}  // namespace

bool CliContext::knowGameFolder(bool mendLeftovers, LibraryUse library) {
    if (gameOption) {
        state.gameFolderEdit.set(*gameOption);
        state.标签1.set("1");
        folderSource = gameOptionName;
    } else {
        applySavedSettings(state, services).join();
        folderSource = state.标签2.get() == "1" && !state.gameFolderEdit.get().empty() ? "保存的设置" : "注册表";
    }
    const std::string folder = state.gameFolderEdit.get();
    if (folder.empty()) {
        if (gameOption || !notice.sawError()) tell(notice, kNoGameFolderText, NoticeIcon::Error);
        return false;
    }
    std::string refusal = gameOption ? refusalOfGivenFolder(folder) : std::string();
    // A file or FIFO in its place has no mount state: reading one as into.ini shows nonsense.
    if (refusal.empty() && !folderExists(FilePath(folder))) refusal = "游戏路径不是文件夹：" + shownValue(folder);
    if (!refusal.empty()) {
        tell(notice, refusal, NoticeIcon::Error);
        state.gameFolderEdit.set({});
        return false;
    }
    // Each command is a run of its own: it takes the folder's mount state as it stands, so that
    // one mount does not drop what earlier commands mounted.
    if (!game.hasFolder()) game = GameOperation(folder);
    if (mendLeftovers) mendWhatKilledRunsLeft(game);
    if (!restorePointName.empty() && !game.fileWorkWatcher()) takeRestorePoints(game, restorePointName);
    loadMountState(state, game, true);
    applyUpdateCheckSetting(state, game);
    if (library == LibraryUse::Assignments) loadLibraryAssignments(state, game);
    return true;
}

}  // namespace korvana
