#pragma once
// The main window's state fields, with their initial values. Visible fields are shown by the
// control of the same name; hidden ones are plain variables that live for the whole run.
#include <array>
#include <string>

#include "state/fields.h"
#include "state/list_rows.h"
#include "state/version.h"

namespace korvana {

struct WindowState {
    // Settings page.
    TextField gameFolderEdit;
    Flag savePathCheck;
    Flag autoUpdateCheck;

    // Hidden bookkeeping texts.
    TextField 标签1;  // "1" once the game folder is settled (saved, detected or searched for)
    TextField 标签2;  // "1" when the saved game folder is loaded at start (config.ini 是否保存路径)
    TextField 标签5{"检测是否第一次启动"};  // into.ini [更新] 更新: "0" once "当前版本为最新版本！" was said
    TextField 标签6{"第一次启动重要的提示"};  // into.ini [更新] 修复环境: "0" once the first start's repair ran
    TextField 是否检测更新标签{"是否更新"};
    TextField 下载1{"下载1"};
    TextField 下载2{"下载2"};

    // The category entries, in their fixed order (see categoryEntries()).
    TextField 界面UI{"界面UI"};
    TextField 载入边框{"载入边框"};
    TextField 大龙皮肤{"大龙皮肤"};
    TextField 技能边框{"技能边框"};
    TextField 载入背景{"载入背景"};
    TextField 守卫皮肤{"守卫皮肤"};

    // Working text of every edit of the resource list.
    TextField ClientZips配置;

    // The built-in item lists; the catalogue fills their fixed items.
    OptionList 组合框界面UI;
    OptionList 组合框载入边框;
    OptionList 组合框守卫皮肤;
    OptionList 组合框大厅修改;
    OptionList 组合框载入背景;
    OptionList 组合框技能边框;
    OptionList 组合框大龙皮肤;
    OptionList 组合框其他;

    // Downloads and the tools page.
    ProgressValue downloadProgressBar{0, 1000000};
    TextField currentVersionLabel{kProgramVersion};
    TextField latestVersionLabel;
    TextField updateSummaryEdit;
    VisibleCommand manualDownloadButton{"手动下载"};
    VisibleCommand packagePatchButton{"美化包补丁"};
    TextField packageVersionLabel;
    TextField latestVersionText;  // the latest version read by the last update check

    // Network state: the remote switch, read once at start.
    Flag downloadsAllowed;

    // Tools page: the player query.
    TextField regionComboText;
    TextField roleNameEdit;
    TextField selectedServerCode{"暂未选择大区"};

    // The open category view ("英雄皮肤" for the library); empty until a tile is clicked.
    TextField currentCategory;

    // The user's package library, one row per index entry.
    ListRows libraryList{{{"挂载项名称", 150}, {"", 0}, {"挂载状态", 70}, {"美化项", 100}, {"备注时间", 150}}};

    // The six category entries in their fixed order, with the names that key them in into.ini.
    struct NamedEntry {
        const char* name;
        TextField* field;
    };
    std::array<NamedEntry, 6> categoryEntries() {
        return {{{"界面UI", &界面UI},
                 {"载入边框", &载入边框},
                 {"大龙皮肤", &大龙皮肤},
                 {"技能边框", &技能边框},
                 {"载入背景", &载入背景},
                 {"守卫皮肤", &守卫皮肤}}};
    }
};

}  // namespace korvana
