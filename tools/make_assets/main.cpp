// Draws the program's pictures and writes them into the folder given. Run it after changing a
// drawing and commit the files under assets/.
#include <cstdio>
#include <filesystem>
#include <string>

#include "pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "用法：make_assets 输出文件夹\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder + "/hicolor", error);
    if (error) {
        std::fprintf(stderr, "无法创建文件夹：%s/hicolor\n", folder.c_str());
        return 1;
    }
    assets::makeCaptionSprite(folder);
    assets::makeCheckBox(folder);
    assets::makeMessageBoxFrame(folder);
    assets::makeMessageBoxIcons(folder);
    assets::makeArrows(folder);
    assets::makeIcons(folder);
    assets::makeBackground(folder);
    assets::makeDefaultPreview(folder);
    assets::makeTiles(folder);
    assets::makeHeroPlaceholder(folder);
    return assets::anySaveFailed() ? 1 : 0;
}
