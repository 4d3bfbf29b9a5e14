#pragma once
// Mounting a library package by itself, unmounting it, deleting it from the library.
#include "library/library_services.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kBelongsToCategoryText = "目标已属于软件自添加美化项";
inline constexpr const char* kNoMountItemText = "未获取到指定挂载项！";
inline constexpr const char* kNoUnmountItemText = "未获取到指定卸载项！";
inline constexpr const char* kForceUnmountQuestion = "该项目未挂载，强制卸载将会出现不可预料的错误，是否继续？";
inline constexpr const char* kMountedDeleteQuestion = "该项目已挂载，是否卸载？";
inline constexpr const char* kUnmountDoneText = "卸载完成";
inline constexpr const char* kDeleteFailedPrefix = "删除失败：";
// kMountedFolderPath with its closing backslash, for file names inside it.
inline constexpr const char* kLibraryMountedFolder = "\\Game\\Korvana\\";

// "挂载": copies the selected package into "\Game\Korvana\" under its stored name and lists it.
void mountLibraryPackage(WindowState& state, const GameOperation& game, LibraryServices& services);
// "卸载": deletes the mounted copy and takes it out of the list. Returns whether it unmounted.
bool unmountLibraryPackage(WindowState& state, const GameOperation& game, LibraryServices& services);
// "删除": takes the selected package out of the library (out of its category first).
void deleteLibraryPackage(WindowState& state, const GameOperation& game, LibraryServices& services);
// "刷新".
void refreshLibraryList(WindowState& state, const GameOperation& game);

}  // namespace korvana
