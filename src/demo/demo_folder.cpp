/*
 * Finds or makes the demo game folder. An existing folder is returned as it is unless a reset is
 * asked for; otherwise a new one is laid out beside it under a name with the process number and
 * then renamed into place. Failures come back as an empty path with a message, and the unfinished
 * copy is deleted first.
 */
#include "demo/demo_folder.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "platform/desktop/environment.h"
#include "platform/fs/files.h"
#include "platform/fs/folder_listing.h"

namespace korvana {
namespace {

// These must match the names built in prepareDemoFolder, or leftovers are not found.
constexpr std::string_view kWorkPrefixes[] = {"demo.new-", "demo.old-"};

// The work folders that runs killed while laying out or replacing the demo left beside it.
void removeAbandonedWorkFolders(const std::filesystem::path& parent) {
    // A parent that cannot be listed counts as empty, so cleaning up never stops the demo.
    for (const FolderEntry& entry : listFolder(FilePath(parent)).value_or(std::vector<FolderEntry>{})) {
        const std::string& name = entry.name;
        for (const std::string_view prefix : kWorkPrefixes) {
            if (!name.starts_with(prefix)) continue;
            long pid = 0;
            const char* digits = name.data() + prefix.size();
            const auto [end, failure] = std::from_chars(digits, name.data() + name.size(), pid);
            // The whole rest of the name must be a number: "demo.new-123" is deleted once process
            // 123 is gone, "demo.new-123x" is left alone. Folders of running processes stay.
            if (failure == std::errc() && end == name.data() + name.size() && processIsGone(pid))
                deleteTreeBelow(FilePath::below(parent, name));
        }
    }
}

}  // namespace

DemoFolder prepareDemoFolder(bool reset) {
    const auto folder = demoFolderPath();
    if (folder.empty()) return {{}, "无法确定演示游戏文件夹：没有设置 HOME"};
    if (!reset && folderExists(folder)) return {folder, {}};

    const auto parent = folder.parent_path();
    if (auto result = makeFolders(parent); !result)
        return {{}, "无法创建文件夹 " + parent.string() + "：" + ioErrorText(result)};
    removeAbandonedWorkFolders(parent);
    // Each process lays out its own copy, so two first runs at once do not mix their files.
    const auto fresh = parent / ("demo.new-" + std::to_string(processId()));
    // A killed run may have had this same process number. The clean-up above skips its folder, as
    // that number is now running, and layOutDemo needs a root that does not exist.
    deleteTreeBelow(FilePath::below(parent, fresh.filename()));
    if (std::string error = layOutDemo(fresh); !error.empty()) {
        deleteTreeBelow(FilePath::below(parent, fresh.filename()));
        return {{}, "无法创建演示游戏文件夹：" + error};
    }
    if (reset && folderExists(folder)) {
        const auto old = parent / ("demo.old-" + std::to_string(processId()));
        // The old demo is moved aside only after the new one is complete, so a failed layout
        // leaves it untouched.
        if (auto result = renamePath(folder, old); !result) {
            deleteTreeBelow(FilePath::below(parent, fresh.filename()));
            return {{}, "无法替换演示游戏文件夹：" + ioErrorText(result)};
        }
        deleteTreeBelow(FilePath::below(parent, old.filename()));
    }
    // Renaming onto a folder that has files in it fails, which is how a run that comes second gets
    // into this branch.
    if (auto result = renamePath(fresh, folder); !result) {
        deleteTreeBelow(FilePath::below(parent, fresh.filename()));
        // Another run made it first: that one is as good.
        if (folderExists(folder)) return {folder, {}};
        return {{}, "无法创建演示游戏文件夹：" + ioErrorText(result)};
    }
    return {folder, {}};
}

}  // namespace korvana
