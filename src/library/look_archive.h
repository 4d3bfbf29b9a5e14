#pragma once
// Sharing a look (方案) between game folders: one ZIP file that holds the look and the library
// packages it mounts. Built-in items travel by name alone: every copy of the program knows them.
//
// The file, every entry at its top level, no folders:
//   <name>.ini   the manifest: the look's file exactly as "\Korvana\方案\<name>.ini" stores it
//                (GBK INI, [分类] and [资源列表]); its name is the look's name
//   <package>    each library package the look's [资源列表] names, its bytes as in the library
// Nothing else: an import refuses any other entry.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "library/stored_name.h"
#include "platform/fs/game_operation.h"
#include "state/notice.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kLookExportFailedPrefix = "导出方案失败：";
inline constexpr const char* kLookImportFailedPrefix = "导入方案失败：";

// How an export or import ended. Done: it did what it was asked. Declined: a question was
// answered No, and nothing was changed. Failed: refused or failed, said through the notice, and
// nothing was changed.
enum class LookShareOutcome { Done, Declined, Failed };

// Writes the saved look name with its library packages to file: beside it first, then renamed
// into place. An existing file is replaced only when the notice's question is answered yes. A
// look that names a library package missing from the library, or an item that is no built-in
// one, is refused.
LookShareOutcome exportLook(WindowState& state, const GameOperation& game, Notice& notice, std::string_view name,
                            const std::filesystem::path& file);

// Whether a file given to the window (dropped, or named at start) is a shared look rather than a
// package: a ZIP with a manifest at its top level. Whether it is a sound one is the import's to judge.
bool isSharedLookFile(const std::filesystem::path& file);

// Whether an import applies the look after saving it: Ask puts the question to the notice.
enum class ApplyAfterImport { Ask, Always, Never };

struct LookImport {
    LookShareOutcome outcome = LookShareOutcome::Failed;
    std::string name;  // the look's name as saved (Done)
    bool applied = false;
};

// Reads the file whole and checks everything before anything is written: entries at the top level
// only (no folders, links or names leaving it), one manifest naming only known categories, built-in
// items and plain package names, every package passing the library's checks for an added one, sizes
// within what the disk holds. Then asks what it needs: a package whose name is in the library with
// other bytes (yes keeps both, the imported one under a free name the look then names), a look
// name that exists (yes replaces it). A package already there with the same bytes is not added
// again. name: the look's name, else the manifest's. Questions and notices go to notice;
// processPending (may be empty) lets the window handle its messages while names are converted.
LookImport importLook(WindowState& state, const GameOperation& game, Notice& notice,
                      const PendingMessages& processPending, const std::filesystem::path& file,
                      const std::optional<std::string>& name, ApplyAfterImport apply);

}  // namespace korvana
