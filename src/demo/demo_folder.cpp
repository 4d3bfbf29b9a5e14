#include "demo/demo_folder.h"

#include "platform/environment.h"
#include "platform/files.h"

namespace korvana {

std::filesystem::path demoFolderPath() {
    const auto data = userDataFolder();
    return data.empty() ? std::filesystem::path() : data / "demo";
}

DemoFolder prepareDemoFolder(bool reset) {
    const auto folder = demoFolderPath();
    if (folder.empty()) return {{}, "无法确定演示游戏文件夹：没有设置 HOME"};
    if (!reset && folderExists(folder)) return {folder, {}};

    const auto parent = folder.parent_path();
    if (auto result = makeFolders(parent); !result)
        return {{}, "无法创建文件夹 " + parent.string() + "：" + ioErrorText(result)};
    // Each process lays out its own copy, so two first runs at once do not mix their files.
    const auto fresh = parent / ("demo.new-" + std::to_string(processId()));
    deleteTreeBelow(FilePath::below(parent, fresh.filename()));
    if (std::string error = layOutDemo(fresh); !error.empty()) {
        deleteTreeBelow(FilePath::below(parent, fresh.filename()));
        return {{}, "无法创建演示游戏文件夹：" + error};
    }
    if (reset && folderExists(folder)) {
        const auto old = parent / ("demo.old-" + std::to_string(processId()));
        if (auto result = renamePath(folder, old); !result) {
            deleteTreeBelow(FilePath::below(parent, fresh.filename()));
            return {{}, "无法替换演示游戏文件夹：" + ioErrorText(result)};
        }
        deleteTreeBelow(FilePath::below(parent, old.filename()));
    }
    if (auto result = renamePath(fresh, folder); !result) {
        deleteTreeBelow(FilePath::below(parent, fresh.filename()));
        // Another run made it first: that one is as good.
        if (folderExists(folder)) return {folder, {}};
        return {{}, "无法创建演示游戏文件夹：" + ioErrorText(result)};
    }
    return {folder, {}};
}

}  // namespace korvana
