#pragma once
// Files of the library commands: paths of package names, checked before use, and the failure
// messages of the steps that touch them.
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/files.h"
#include "platform/fs/game_operation.h"
#include "state/notice.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kLibraryFolder = "\\Date\\add\\";
inline constexpr const char* kInvalidNameText = "无效的挂载项名称！";

// A name from the index or a dialog used as a file name: plain, and storable as an index key.
bool isUsableName(std::string_view name);
// Shows kInvalidNameText (warning) unless name is usable; returns whether it is.
bool checkUsableName(Notice& notice, std::string_view name);

// gameRoot + folder (ending with a backslash) + name; a missing game folder is ENOENT.
struct GamePath {
    std::optional<FilePath> path;
    IoResult missing() const { return path ? IoResult::ok() : IoResult::fail(ENOENT); }
};
GamePath pathIn(const GameOperation& game, std::string_view folder, std::string_view name);
// "\Date\add\" + name.
GamePath libraryPackage(const GameOperation& game, std::string_view name);

// Copies from to to, making to's folder when it is missing; both must be known.
IoResult copyPackage(const GamePath& from, const GamePath& to);
IoResult deletePackage(const GamePath& path);
// Deletes a user's file (folder ends with a backslash): set aside in the operation's restore
// point, so an undo brings it back.
IoResult setPackageAside(const FileWork& work, std::string_view folder, std::string_view name);

// Shows prefix + the reason of result (error icon).
void tellFailure(Notice& notice, std::string_view prefix, IoResult result);

}  // namespace korvana
