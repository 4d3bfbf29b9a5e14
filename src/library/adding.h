#pragma once
// Adding packages to the library, and the note time of a row.
#include <optional>
#include <string>
#include <string_view>

#include "library/library_services.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kZipFilter = "ZIP|*.zip";
inline constexpr const char* kDuplicateTitle = "出现重复";
inline constexpr const char* kDuplicateText = "请勿添加重复文件！";
inline constexpr const char* kAddFailedPrefix = "添加失败：";

// The text after the last "/" or "\" of a path.
std::string packageNameOf(std::string_view sourcePath);

// "添加": a ZIP file from the open-file dialog, while the library view is open.
void addPackageFromDialog(WindowState& state, const GameOperation& game, LibraryServices& services);
// A file dropped on the window: taken when its name holds ".zip" (any case) and the library
// view is open.
void addDroppedFile(WindowState& state, const GameOperation& game, LibraryServices& services,
                    std::string_view sourcePath);
// Refuses a file that is not a readable ZIP archive; a listed name goes to replaceListedPackage
// (library/replacing.h); otherwise adds the row, copies the file into the library folder and
// records it in the index. A failure leaves no row and no index entry. Returns whether it added
// or replaced.
bool registerPackage(WindowState& state, const GameOperation& game, LibraryServices& services, std::string_view sourcePath,
                     std::string_view packageName);
// Why a file of this name cannot join the library (an unusable or reserved name, one the index
// cannot store); nullopt when it can.
std::optional<std::string> unaddableNameReason(std::string_view name);
// The add itself, from the duplicate check to the order written, under work's lock (another
// process's add or delete waits meanwhile, else one of the two would be lost). The archive is not
// checked here: registerPackage checks it before the lock. storedName: empty keeps the index's.
bool addPackageUnderLock(WindowState& state, const FileWork& work, Notice& notice, std::string_view sourcePath,
                         std::string_view packageName, const std::string& storedName);
// "添加时间": the selected row gets the current note time; every row's time is written.
void stampNoteTime(WindowState& state, const GameOperation& game, Notice& notice);

}  // namespace korvana
