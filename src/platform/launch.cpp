/*
 * Starts other programs through startDetached, a web address with xdg-open and a Windows program
 * with wine, and finds the Wine prefix a path lies in.
 */
#include "platform/launch.h"

#include <vector>

#include "platform/process.h"
#include "platform/text.h"

namespace korvana {

bool openAddressInBrowser(const std::string& url) {
    if (!startsWithIgnoringCase(url, "http://") && !startsWithIgnoringCase(url, "https://")) return false;
    return startDetached({"xdg-open", url});
}

std::filesystem::path winePrefixHolding(const std::filesystem::path& path) {
    std::error_code error;
    for (auto folder = path; !folder.empty(); folder = folder.parent_path()) {
        // With the error code given, a folder that cannot be examined counts as having no drive_c
        // instead of throwing.
        if (std::filesystem::is_directory(folder / "drive_c", error)) return folder;
        // The root is its own parent, so without this the loop would not end.
        if (folder == folder.parent_path()) break;
    }
    return {};
}

ProgramStart startWindowsProgram(const std::filesystem::path& exe, const std::filesystem::path& prefix,
                                 std::function<void()> whenEnded) {
    // Checked first so that a missing wine is reported apart from a failed start.
    if (!programInPath("wine")) return ProgramStart::NoWine;
    std::vector<std::string> environment;
    if (!prefix.empty()) environment.push_back("WINEPREFIX=" + prefix.string());
    return startDetached({"wine", exe.string()}, environment, std::move(whenEnded)) ? ProgramStart::Started
                                                                                   : ProgramStart::Failed;
}

}  // namespace korvana
