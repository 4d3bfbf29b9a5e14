#pragma once
// Whether files, folders and addresses can be handed to the desktop's programs (xdg-open).
#include <optional>
#include <string>

namespace korvana {

// Why nothing can be opened in this session (no display, no xdg-open), as a short Chinese
// reason; nullopt when xdg-open can be used.
std::optional<std::string> desktopOpenerProblem();

}  // namespace korvana
