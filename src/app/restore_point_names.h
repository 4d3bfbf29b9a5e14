#pragma once
// The name a restore point is listed under, from the operation as the log names it: the words the
// window shows ("挂载 冰霜守卫.zip"). Operations that change nothing of the game folder's state
// take no point.
#include <string>
#include <vector>

namespace korvana {

// Empty when the operation takes no restore point.
std::string restorePointName(const std::string& operation, const std::vector<std::string>& arguments);

}  // namespace korvana
