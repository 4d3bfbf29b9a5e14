#pragma once
// A package added again under a name the library lists: the same bytes change nothing, other
// bytes replace the package in place once the player agrees.
#include <string_view>

#include "library/library_services.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kReplaceQuestion = "替换已有的美化包？";
inline constexpr const char* kSamePackagePrefix = "美化包库中已有这个美化包（内容相同）：";
inline constexpr const char* kReplacedPrefix = "已替换美化包：";
inline constexpr const char* kReplaceFailedPrefix = "替换失败：";

// packageName is listed. The same bytes are said to be there already. Other bytes ask
// kReplaceQuestion, with the name on a line of its own; a No is the refusal of a duplicate. A Yes replaces the library file whole and
// every copy made of it (the mounted copy, the copy given to a category and that category's
// mounted file), keeping the index entry as it is: state, category, note time, stored name.
// Returns whether it replaced.
bool replaceListedPackage(WindowState& state, const GameOperation& game, LibraryServices& services,
                          std::string_view sourcePath, std::string_view packageName);

// What becomes of the old file of a replaced package (a temporary beside the library file that no
// index names): kept in the operation's restore point as the package's earlier version.
IoResult setAsideReplacedPackage(const FileWork& work, std::string_view name, const FilePath& replaced);

}  // namespace korvana
