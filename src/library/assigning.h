#pragma once
// Giving library packages to built-in categories, taking them back, and their pictures.
#include "library/library_index.h"
#include "library/library_services.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kAssignMountedTitle = "无效";
inline constexpr const char* kAssignMountedText = "该美化项已挂载，请卸载后再进行此操作！";
inline constexpr const char* kNotSelectedTitle = "未选中";
inline constexpr const char* kSelectOneText = "请选择一个挂载项！";
inline constexpr const char* kAlreadyAssignedText = "目标已有归属，请先[添加到美化项<卸载美化项]！";
inline constexpr const char* kNotAssignedText = "无效卸载，该美化不属于已添加美化项！";
inline constexpr const char* kUnassignedText = "卸载完成，重启软件后生效";
inline constexpr const char* kNoCategoryText = "目标无归属美化项！";
inline constexpr const char* kPictureAddedText = "添加完成！";
inline constexpr const char* kPictureFilter = "BMP,JPG,PNG,GIF|*.bmp;*.jpg;*.png;*.gif";
inline constexpr const char* kUnmountFailedPrefix = "卸载失败：";

// "添加到界面UI" and its five siblings: the selected package becomes an item of target.
void assignToCategory(WindowState& state, const GameOperation& game, Notice& notice, const AssignTarget& target);
// "卸载美化项": the selected package leaves its category. Returns whether it did.
bool unassignFromCategory(WindowState& state, const GameOperation& game, Notice& notice);
// "添加美化项图片": a picture file, bytes unchanged, becomes the preview of the selected
// package's item.
void addItemPicture(WindowState& state, const GameOperation& game, LibraryServices& services);

}  // namespace korvana
