#pragma once
// Opening a file, folder or address from the command line: prints what was opened, or tells
// why nothing could be (an error notice, so the command exits with 1).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/shell_dialogs.h"
#include "state/notice.h"

namespace korvana {

class ConsoleDesktop : public DesktopShell {
public:
    explicit ConsoleDesktop(Notice& notice) : notice_(notice), xdg_(makeXdgDesktopShell()) {}
    std::filesystem::path desktopFolder() override { return xdg_->desktopFolder(); }
    bool openWithAssociatedProgram(const std::filesystem::path& path) override;
    // An http or https address in the default browser.
    bool openAddress(const std::string& address);

private:
    bool open(const std::string& what, const std::function<bool()>& start);

    Notice& notice_;
    std::unique_ptr<DesktopShell> xdg_;
};

}  // namespace korvana
