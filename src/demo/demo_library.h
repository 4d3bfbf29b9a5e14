#pragma once
// The demo's user library, made by the library's own handlers.
#include <string>

#include "platform/fs/game_operation.h"
#include "state/window_state.h"

namespace korvana {

// Adds three packages with Chinese names to the library of the state's game folder, mounts one,
// and gives one to a category with a picture. Empty on success, else the reason.
std::string layOutDemoLibrary(WindowState& state, const GameOperation& game);

}  // namespace korvana
