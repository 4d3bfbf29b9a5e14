// What the demo folder holds: the game's two files Korvana checks for, stand-ins for the archives
// its list names, a package and a preview for every built-in item, both preview marker files, a
// few settings in into.ini and a small library.
#include <string>
#include <string_view>
#include <vector>

#include "demo/demo_folder.h"
#include "demo/demo_library.h"
#include "demo/demo_pictures.h"
#include "game/catalogue.h"
#include "game/mount_state.h"
#include "game/restore.h"
#include "platform/archive/zip_write.h"
#include "platform/fs/files.h"
#include "platform/text/ini.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

// Not a program: the demo's launch fails with the usual message.
constexpr std::string_view kClientStandIn =
    "MZ Korvana demo: this file only stands in for the game's TCLS\\Client.exe.\n";

// Where a real package of each tile writes, below the archive's root: list packages are read by
// the game as resource archives, the lobby and "other" packages are unpacked into the game folder.
std::vector<std::string> packagePaths(int tile) {
    switch (tile) {
    case 1: return {"DATA/Menu/HUD/hud_frame.txt", "DATA/Menu/HUD/minimap_frame.txt"};
    case 2: return {"DATA/Menu/LoadScreen/border_frame.txt"};
    case 3: return {"DATA/Characters/SightWard/skin.txt"};
    case 4: return {"Air/assets/images/lobby_background.txt", "Air/css/lobby.txt"};
    case 5: return {"DATA/Menu/LoadScreen/background.txt"};
    case 6: return {"DATA/Menu/HUD/spell_border.txt"};
    case 7: return {"DATA/Characters/Baron/skin.txt"};
    default: return {"Game/DATA/Characters/Turret/skin.txt"};
    }
}

// The folder is new and renamed into place whole at the end, so each file is written without
// waiting for the disk.
std::string writeNew(const std::optional<std::filesystem::path>& path, std::string_view bytes) {
    if (!path) return "无效的路径";
    if (auto result = makeFolders(path->parent_path()); !result) return path->string() + "：" + ioErrorText(result);
    FileReplacement file(*path);
    IoResult result = file.open();
    if (result) result = file.write(bytes);
    if (result) result = file.commit(false);
    return result ? std::string() : path->string() + "：" + ioErrorText(result);
}

std::string writeItems(const GameOperation& game, const Category& category) {
    const int count = static_cast<int>(category.fixedItems.size());
    for (int i = 0; i < count; ++i) {
        const std::string_view item = category.fixedItems[static_cast<std::size_t>(i)];
        std::vector<ZipMember> members;
        for (const std::string& path : packagePaths(category.tile))
            members.push_back({path, "Korvana 演示美化包：" + std::string(item) + "\n"});
        if (auto error = writeNew(packageFileOf(game, category, item), zipArchive(members)); !error.empty())
            return error;
        const PreviewLook look{category.name, item, i + 1, count, category.tile, category.name == "技能边框"};
        if (auto error = writeNew(previewFileOf(game, category, item), demoPreviewJpeg(look)); !error.empty())
            return error;
    }
    return {};
}

}  // namespace

std::string layOutDemo(const std::filesystem::path& root) {
    WindowState state;
    const GameOperation game(root.string());
    fillCatalogueLists(state);
    if (auto error = writeNew(game.file("\\TCLS\\Client.exe"), kClientStandIn); !error.empty()) return error;
    if (auto error = writeNew(game.file("\\Game\\ClientZips.txt"), kDefaultResourceList); !error.empty())
        return error;
    // The archives the list names stand in too, so that the state check finds the game whole.
    const std::string archive = zipArchive({{"korvana-demo.txt", "Korvana 演示：代替游戏自己的资源包\n"}});
    for (const std::string_view line : splitLines(kDefaultResourceList))
        if (auto error = writeNew(game.file("\\Game\\" + std::string(line)), archive); !error.empty())
            return error;
    for (const Category& category : categoryTable()) {
        if (category.kind == CategoryKind::Library) continue;
        if (auto error = writeItems(game, category); !error.empty()) return error;
        // Tile 2's marker is one of its items' previews; tile 1's is a picture of its own.
        const std::string_view marker = previewMarkerFile(category.tile);
        if (game.exists(marker)) continue;
        const PreviewLook look{category.name, "侦察守卫操作", 1, 1, category.tile, false};
        if (auto error = writeNew(game.file(marker), demoPreviewJpeg(look)); !error.empty()) return error;
    }
    // The demo never goes online by itself; the settings page can turn the check on.
    const IniEntry settings[] = {{"检测更新", "是否", "0"}, {"美化包", "当前版本号", "演示"}};
    if (auto result = iniWriteAll(*game.file(kMountStatePath), settings); !result)
        return "into.ini：" + ioErrorText(result);
    return layOutDemoLibrary(state, game);
}

}  // namespace korvana
