/*
 * Looks through the possible places of korvana-window and replaces this process with the first one
 * found, or prints why that failed.
 */
#include "app/cli/window_handoff.h"

#include <iostream>

#include "app/cli/console_notice.h"
#include "platform/desktop/environment.h"
#include "platform/desktop/process.h"
#include "platform/fs/files.h"

namespace korvana {

constexpr const char* kWindowProgramName = "korvana-window";

std::vector<std::filesystem::path> windowProgramPlaces() { return companionProgramPlaces(kWindowProgramName); }

int handToWindowProgram(char** argv) {
    const std::vector<std::filesystem::path> places = windowProgramPlaces();
    for (const std::filesystem::path& place : places) {
        // With an error code, a place that cannot be examined is skipped like a missing one
        // instead of throwing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(place, ec)) continue;
        // A successful replacement never returns, so what follows handles failure only; later
        // places are not tried.
        const int error = replaceProcess(place, argv);
        std::cerr << "无法启动窗口程序 " << shownValue(place.string()) << "：" << ioErrorText(IoResult::fail(error)) << "\n";
        return 1;
    }
    std::cerr << "找不到窗口程序 " << kWindowProgramName;
    if (!places.empty()) std::cerr << "（应在 " << shownValue(places.front().parent_path().string()) << " 或 "
                                    << shownValue(places.back().parent_path().string()) << "）";
    std::cerr << "\n";
    return 1;
}

}  // namespace korvana
