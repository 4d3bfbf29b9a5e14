/*
 * Builds a restore point's name from a fixed table of operations: the shown word, then the
 * arguments, joined by blanks. An operation missing from the table gives an empty name, which
 * means no point is taken.
 */
#include "app/restore_point_names.h"

#include <utility>

#include "platform/text/text.h"

namespace korvana {

std::string restorePointName(const std::string& operation, const std::vector<std::string>& arguments) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"mount", "挂载"},
        {"restore", "恢复默认"},
        {"reset", "恢复环境"},
        {"delete-packages", "删除已安装美化包"},
        {"check", "检查与修复"},
        {"library add", "添加"},
        {"library mount", "挂载"},
        {"library unmount", "卸载"},
        {"library delete", "删除"},
        {"library assign", "添加到美化项"},
        {"library unassign", "卸载美化项"},
        {"library picture", "添加美化项图片"},
        {"library stamp", "添加时间"},
        {"library repair", "修复挂接数据"},
        {"look save", "保存方案"},
        {"look apply", "应用方案"},
        {"look rename", "重命名方案"},
        {"look delete", "删除方案"},
        {"look import", "导入方案"},
        {"undo", "撤销"},
    };
    for (const auto& [name, shown] : kNames) {
        // The whole operation is compared, so "mount" and "library mount" stay separate entries.
        if (operation != name) continue;
        std::vector<std::string> words{shown};
        for (const std::string& argument : arguments) {
            if (argument.starts_with("--") || argument.empty()) continue;
            // A file added from elsewhere is named as the library will name it.
            const bool added = operation == "library add" || operation == "library picture" || operation == "look import";
            // For added files only the part after the last slash is kept: "library add" with
            // "/tmp/a.zip" gives "添加 a.zip". Other operations keep slashes, as their arguments are
            // not cut.
            const std::size_t cut = added ? argument.find_last_of('/') : std::string::npos;
            words.push_back(cut == std::string::npos ? argument : argument.substr(cut + 1));
        }
        return joined(words, " ");
    }
    return {};
}

}  // namespace korvana
