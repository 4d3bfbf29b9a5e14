#pragma once
// The names the user knows mounted library packages by: a library package's line in the
// resource list carries its stored name, the index maps that back to the package's name.
#include "game/package_contents.h"
#include "state/window_state.h"

namespace korvana {

// Reads the index once; the namer knows every entry with a stored name, and nothing else.
PackageNamer libraryPackageNamer(const WindowState& state, const GameOperation& game);

}  // namespace korvana
