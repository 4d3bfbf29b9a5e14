#pragma once
// Handing things to other programs: addresses to the default browser, installers to wine.
#include <filesystem>
#include <string>

namespace korvana {

// Opens an http:// or https:// address in the default browser (xdg-open). Any other address
// is refused. Returns whether the browser was started.
bool openAddressInBrowser(const std::string& url);

enum class ProgramStart { Started, NoWine, Failed };

// Starts a Windows program through wine without waiting, in the given Wine prefix; with an empty
// prefix in $WINEPREFIX or wine's default.
ProgramStart startWindowsProgram(const std::filesystem::path& exe, const std::filesystem::path& prefix);

// The nearest ancestor of path (itself included) that contains drive_c; empty when none does.
std::filesystem::path winePrefixHolding(const std::filesystem::path& path);

}  // namespace korvana
