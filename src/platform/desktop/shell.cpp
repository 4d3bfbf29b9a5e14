/*
 * Lets the user pick a folder by running zenity as a child process and reading the path it prints;
 * the calling thread waits until the dialog closes.
 */
#include "platform/desktop/shell.h"

#include "platform/desktop/process.h"

namespace korvana {
namespace {

class ZenityFolderBrowser : public FolderBrowser {
public:
    std::string chooseFolder(const std::string& title) override {
        const ProcessOutput out =
            runAndCapture({"zenity", "--file-selection", "--directory", "--title=" + title});
        // Cancelling and a failed start (-1) both end here.
        if (out.exitStatus != 0) return {};
        return answerLine(out);
    }
};

}  // namespace

std::unique_ptr<FolderBrowser> makeZenityFolderBrowser() {
    if (!programInPath("zenity")) return nullptr;
    return std::make_unique<ZenityFolderBrowser>();
}

}  // namespace korvana
