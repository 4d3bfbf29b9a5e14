#pragma once
// The message box with a scrollable, read-only list below its heading: for lists that a notice
// could not hold, such as the files of a package.
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace korvana {

// Modal on the window thread, like every message box; returns when it is closed.
void showFileListBox(WindowId owner, const std::string& title, const std::string& heading,
                     const std::vector<std::string>& lines);

}  // namespace korvana
