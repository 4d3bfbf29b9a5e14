#pragma once
// Taking the program's changes back: the whole resource list and the mounted files, or the
// built-in package store below "\Date".
#include <functional>
#include <string_view>

#include "platform/fs/game_operation.h"
#include "state/notice.h"
#include "state/window_state.h"

namespace korvana {

// The game's own resource list: 30 lines, CR LF between them, none after the last.
extern const std::string_view kDefaultResourceList;

// What else a restore to the game's default list takes back, under the same lock: the library's
// records of mounted packages (their lines are gone with the rest).
using AlsoUnmounted = std::function<IoResult(const FileWork&)>;
// Click handler of "恢复环境": asks twice, then cleans the list of the program's names (Yes) or
// writes kDefaultResourceList (any other answer: every category and alsoUnmounted are then
// recorded unmounted), and deletes the six mounted files.
void restoreInitialConfiguration(WindowState& state, const GameOperation& game, Notice& notice,
                                 const AlsoUnmounted& alsoUnmounted = {});

// The user's own files below "\Date" (all of them, or those outside the library's folder when
// it is kept) set aside in the operation's restore point before the folder goes.
using SetOwnFilesAside = std::function<IoResult(const FileWork&, bool keepLibrary)>;
// Click handler of "删除已安装美化包": deletes the folder "\Date" with everything in it.
void deleteInstalledPackages(const GameOperation& game, Notice& notice, const SetOwnFilesAside& setOwnFilesAside = {});

}  // namespace korvana
