#pragma once
// Adding packages to the library, and the note time of a row.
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
// "添加时间": the selected row gets the current note time; every row's time is written.
void stampNoteTime(WindowState& state, const GameOperation& game, Notice& notice);

}  // namespace korvana
