#pragma once
// Going back to a restore point: the state before the last operations, in one step under the
// folder's lock. Only what the program wrote comes back; the game's own lines of the resource
// list stay as they stand.
#include <cstddef>
#include <string>
#include <vector>

#include "library/restore_points.h"
#include "state/notice.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kNothingToUndoText = "没有可以撤销的操作";
inline constexpr const char* kUndoTitle = "撤销";

// What an undo did, as its notice says it.
struct UndoOutcome {
    bool undone = false;
    std::string text;
    std::vector<std::string> notRestored;  // what could not come back, in the user's words
};

// Undoes the last steps points of history (1: the last operation) under work; the operation's
// own point, when it takes one, is named after what it undoes.
UndoOutcome undoUnderLock(WindowState& state, const FileWork& work, const RestorePointStore& history, std::size_t steps);
// "撤销": the file work and its notice, shown once the lock is released. The window's state takes
// the mount state and the library as they are after it.
void undoOperations(WindowState& state, const GameOperation& game, Notice& notice, std::size_t steps,
                    RestorePointBounds bounds = {});

// The name the window's menu shows for undoing the point, "撤销：挂载 冰霜守卫.zip".
std::string undoMenuText(const RestorePoint& last);

}  // namespace korvana
