#pragma once
// Handing things to other programs: addresses to the default browser, installers to wine.
#include <filesystem>
#include <functional>
#include <string>

namespace korvana {

// Opens an http:// or https:// address in the default browser (xdg-open). Any other address
// is refused. Returns whether the browser was started.
bool openAddressInBrowser(const std::string& url);

enum class ProgramStart { Started, NoWine, Failed };

// Starts a Windows program through wine without waiting, in the given Wine prefix; with an empty
// prefix in $WINEPREFIX or wine's default. whenEnded runs once wine has ended.
ProgramStart startWindowsProgram(const std::filesystem::path& exe, const std::filesystem::path& prefix,
                                 std::function<void()> whenEnded = {});

// The nearest ancestor of path (itself included) that contains drive_c; empty when none does.
std::filesystem::path winePrefixHolding(const std::filesystem::path& path);

}  // namespace korvana
