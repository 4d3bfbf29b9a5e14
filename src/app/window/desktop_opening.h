#pragma once
// Opening files and folders from the window: what a handler asked to open, and why it could not
// be opened, so that the command can end in a notice that says so.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/desktop/shell_dialogs.h"

namespace korvana {

// Why the desktop's opener cannot run at all; nullopt when it can.
using OpenerProblem = std::function<std::optional<std::string>()>;

class RecordingDesktop : public DesktopShell {
public:
    // problem may be empty: the desktop is then asked as it is.
    RecordingDesktop(DesktopShell& desktop, OpenerProblem problem) : desktop_(desktop), problem_(std::move(problem)) {}
    std::filesystem::path desktopFolder() override { return desktop_.desktopFolder(); }
    bool openWithAssociatedProgram(const std::filesystem::path& path) override;

    // The last path a handler asked to open, if any.
    const std::optional<std::filesystem::path>& asked() const { return asked_; }
    // Why it was not opened ("找不到 xdg-open（请安装 xdg-utils）"); empty when it was.
    const std::string& failure() const { return failure_; }

private:
    DesktopShell& desktop_;
    OpenerProblem problem_;
    std::optional<std::filesystem::path> asked_;
    std::string failure_;
};

// "无法打开“path”：reason".
std::string cannotOpenText(const std::filesystem::path& path, const std::string& reason);

}  // namespace korvana
