#pragma once
// The remaining menu commands: export, repair, the resource list, and the texts of the
// title-bar menu.
#include "game/settings_file.h"
#include "library/library_services.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kExportFolderName = "导出数据";
inline constexpr const char* kExportFailedPrefix = "导出失败：";
inline constexpr const char* kRepairTitle = "此命令重启软件后生效";
inline constexpr const char* kRepairText = "修复完成，若仍出现错误，可使用修复环境功能以恢复。";
inline constexpr const char* kRepairFailedPrefix = "修复失败：";
inline constexpr const char* kContactSection = "联系";

// "导出压缩包": copies the selected package to "导出数据" on the desktop and opens that folder.
void exportPackage(WindowState& state, const GameOperation& game, LibraryServices& services);
// "修复挂接数据": deletes add.ini and reloads the (now empty) list.
void repairLibraryIndex(WindowState& state, const GameOperation& game, Notice& notice);
// "打开ClientZips.txt".
void openResourceList(const GameOperation& game, DesktopShell& desktop);

void showSubmitBackgroundNote(Notice& notice, const SettingsFile& settings);
void showUpdateSummary(Notice& notice);
void showHelp(Notice& notice);
void showAuthor(Notice& notice, const SettingsFile& settings);

// The texts as shown, for the start-up notice that repeats the change log.
extern const char* const kUpdateSummaryTitle;
extern const char* const kUpdateSummaryText;

}  // namespace korvana
