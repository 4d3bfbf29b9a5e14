/*
 * Passes open requests on to the wrapped desktop, keeping the latest path and failure text for a
 * later notice.
 */
#include "app/window/desktop_opening.h"

namespace korvana {

bool RecordingDesktop::openWithAssociatedProgram(const std::filesystem::path& path) {
    asked_ = path;
    failure_.clear();
    // A reported problem means the desktop is not asked.
    if (const auto problem = problem_ ? problem_() : std::nullopt) failure_ = *problem;
    else if (!desktop_.openWithAssociatedProgram(path)) failure_ = "xdg-open 无法启动";
    return failure_.empty();
}

std::string cannotOpenText(const std::filesystem::path& path, const std::string& reason) {
    return "无法打开“" + path.string() + "”：" + reason;
}

}  // namespace korvana
