#pragma once
// Handing files, folders and addresses to the desktop's programs (xdg-open).
#include <optional>
#include <string>

namespace korvana {

// Why nothing can be opened in this session (no display, no xdg-open), as a short Chinese
// reason; nullopt when xdg-open can be used.
std::optional<std::string> desktopOpenerProblem();

// Opens an http:// or https:// address in the default browser. Any other address is refused.
// Returns whether the browser was started.
bool openAddressInBrowser(const std::string& url);

}  // namespace korvana
