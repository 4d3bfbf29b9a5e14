/*
 * Fills the game folder field from the saved settings, from a search of the Wine prefixes or from
 * the user's choice, and writes the choice back. 标签1 links the steps: "1" means that a folder is
 * known or that the search has had its turn, and detectGameFolder then returns at once.
 * applySavedSettings therefore sets it before the search thread starts. A folder found by the
 * search goes into the field and not into the settings file.
 */
#include "game/game_folder.h"

#include "game/game_launch.h"
#include "game/mount_state.h"
#include "game/resource_list.h"
#include "platform/fs/files.h"
#include "platform/fs/game_path.h"
#include "platform/wine/registry.h"

namespace korvana {
namespace {

constexpr const char* kPathKey = "游戏路径";
constexpr const char* kHasSavedPathKey = "是否保存有路径";
constexpr const char* kLoadSavedPathKey = "是否保存路径";

constexpr const char* kDetectedText =
    "系统检测你未保存游戏路径配置，已自行获取。\r\n"
    "使用美化功能时如果出现下载不到文件或者始终需要下载的情况，请下载完整美化包\r\n"
    "详见:工具项-下载完整美化包[按钮]。";
constexpr const char* kNotFoundText = "未能找到英雄联盟目录，请运行一次游戏后再重试。";

void reportSettingsWrite(const GameFolderServices& services, IoResult result) {
    if (!result)
        tell(services.notice, "保存设置失败：" + ioErrorText(result) + "\r\n" + services.settings.path().string(),
             NoticeIcon::Error);
}

// Writes both flags with the same value, and the path first when the box is ticked.
void writeFolderSetting(WindowState& state, const GameFolderServices& services) {
    // The path goes first and a failed write stops the rest, so the flags are not set to "1" for a
    // path that was not stored. Unticking writes "0" to both flags and leaves the old path in the
    // file. That case makes no path write and relies on a fresh IoResult counting as success.
    const bool save = state.savePathCheck.ticked();
    IoResult result;
    if (save) result = services.settings.write(kConfigSection, kPathKey, state.gameFolderEdit.get());
    const char* flag = save ? "1" : "0";
    if (result) result = services.settings.write(kConfigSection, kHasSavedPathKey, flag);
    if (result) result = services.settings.write(kConfigSection, kLoadSavedPathKey, flag);
    reportSettingsWrite(services, result);
}

}  // namespace

// A relative path that resolveGamePath cannot resolve counts as a missing file, so the folder
// fails the check instead of raising an error.
bool isGameFolder(std::string_view folder) {
    const auto exists = [&](std::string_view relative) {
        const auto path = resolveGamePath(folder, relative);
        return path && fileExists(*path);
    };
    return exists(kGameLauncherPath) && exists(kResourceListPath);
}

std::optional<std::filesystem::path> findGameInWinePrefixes(const std::vector<WinePrefix>& prefixes) {
    for (const WinePrefix& prefix : prefixes)
        for (std::filesystem::path& folder : gameInstallPaths(prefix.path))
            if (isGameFolder(folder.string())) return std::move(folder);
    return std::nullopt;
}

std::optional<std::filesystem::path> findGameInWinePrefixes() { return findGameInWinePrefixes(knownWinePrefixes()); }

bool savedPathIsLoaded(const SettingsFile& settings) { return settings.read(kConfigSection, kLoadSavedPathKey) == "1"; }

std::thread applySavedSettings(WindowState& state, const GameFolderServices& services) {
    // One read serves all the keys below, so the flags and the path come from the same state of
    // the file.
    const IniDocument settings = services.settings.document();
    state.标签1.set(settings.get(kConfigSection, kHasSavedPathKey));
    state.标签2.set(settings.get(kConfigSection, kLoadSavedPathKey));
    const bool loadSaved = state.标签2.get() == "1";
    if (loadSaved) state.gameFolderEdit.set(settings.get(kConfigSection, kPathKey));
    if (loadSaved) state.savePathCheck.setTicked(true);
    // An empty field overrides a saved "1". With 是否保存有路径 = "1" but 是否保存路径 = "0", no path was
    // loaded, and without this reset detectGameFolder would skip its search.
    if (state.gameFolderEdit.get().empty()) state.标签1.set("0");
    loadMountState(state, GameOperation(state.gameFolderEdit.get()), loadSaved);
    // Started last, because the thread writes the folder field and 标签1, which the lines above
    // still use. It holds references, so state and services must outlive it.
    return std::thread([&state, &services] { detectGameFolder(state, services); });
}

void detectGameFolder(WindowState& state, const GameFolderServices& services) {
    if (state.标签1.get() == "1") return;
    // An empty findInstallPath counts as nothing found.
    if (auto found = services.findInstallPath ? services.findInstallPath() : std::nullopt) {
        state.gameFolderEdit.set(found->string());
        state.标签1.set("1");
        tell(services.notice, kDetectedText, NoticeIcon::Information);
        return;
    }
    tell(services.notice, kNotFoundText, NoticeIcon::Error);
    // Set after a failed search too, so a second call neither searches nor shows the message
    // again.
    state.标签1.set("1");
}

void chooseGameFolder(WindowState& state, const GameFolderServices& services, FolderBrowser& browser) {
    std::string chosen = browser.chooseFolder("请选择游戏目录");
    if (chosen.empty()) return;  // a cancel keeps the folder there is
    // Checked before the move below empties chosen.
    const bool usable = isGameFolder(chosen);
    state.gameFolderEdit.set(std::move(chosen));
    if (!usable) {
        tell(services.notice, kNotAGameFolderText, NoticeIcon::Error);
        // A refused folder leaves the field empty rather than bringing back the earlier one; the
        // settings file is not touched.
        state.gameFolderEdit.set({});
        return;
    }
    writeFolderSetting(state, services);
}

void saveGameFolderSetting(WindowState& state, const GameFolderServices& services) {
    writeFolderSetting(state, services);
}

void saveUpdateCheckSetting(WindowState& state, const GameOperation& game, const GameFolderServices& services) {
    if (!game.hasFolder()) return tell(services.notice, kNoGameFolderText, NoticeIcon::Warning);
    const IoResult result = [&] {
        // The FileWork ends with the lambda, before a failure notice can wait for the user.
        const FileWork work(game);
        return writeMountStateKey(work, kUpdateCheckSection, kUpdateCheckKey, state.autoUpdateCheck.ticked() ? "1" : "0");
    }();
    if (!result) tell(services.notice, "保存设置失败：" + ioErrorText(result), NoticeIcon::Error);
}

void applyUpdateCheckSetting(WindowState& state, const GameOperation& game) {
    state.是否检测更新标签.set(readMountStateKey(game, kUpdateCheckSection, kUpdateCheckKey));
    const std::string value = state.是否检测更新标签.get();
    // An empty value ticks the box, so the check is on until something else, such as "0", is
    // stored.
    state.autoUpdateCheck.setTicked(value == "1" || value.empty());
}

}  // namespace korvana
