/*
 * Runs zenity for the file dialog and the xdg tools for desktop services, each as a child process
 * with its own argument list. The dialog splits the caller's filter text into a description and
 * patterns, then rebuilds it in zenity's form. Choosing a file and finding the desktop folder
 * block until the child ends, while opening a path does not wait.
 */
#include "platform/desktop/shell_dialogs.h"

#include <sstream>

#include "platform/desktop/environment.h"
#include "platform/desktop/process.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

class ZenityFileDialog : public FileDialog {
public:
    std::string chooseFile(const std::string& title, const std::string& filter,
                           const std::filesystem::path& startFolder) override {
        const FileFilter parsed = parseFileFilter(filter);
        // Patterns match letter case exactly in GTK: offer the upper-case spelling too.
        std::string zenityFilter = "--file-filter=" + parsed.description + " |";
        // For "ZIP|*.zip" the argument becomes "--file-filter=ZIP | *.zip *.ZIP". A pattern
        // without lower-case letters, such as "*.*", is added once.
        for (const auto& pattern : parsed.patterns) {
            zenityFilter += " " + pattern;
            const std::string upper = asciiUpperCopy(pattern);
            if (upper != pattern) zenityFilter += " " + upper;
        }
        std::vector<std::string> argv{"zenity", "--file-selection", "--title=" + title};
        if (!parsed.patterns.empty()) argv.push_back(zenityFilter);
        // A trailing slash makes zenity open the folder instead of proposing a file name.
        if (!startFolder.empty()) argv.push_back("--filename=" + (startFolder / "").string());
        const ProcessOutput out = runAndCapture(argv);
        // A cancelled dialog and a zenity that could not start both give the empty text.
        if (out.exitStatus != 0) return {};
        return answerLine(out);
    }

private:
    // Changes only a to z, so the bytes of other UTF-8 characters stay intact.
    static std::string asciiUpperCopy(std::string text) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return text;
    }
};

class XdgDesktopShell : public DesktopShell {
public:
    std::filesystem::path desktopFolder() override {
        const ProcessOutput out = runAndCapture({"xdg-user-dir", "DESKTOP"});
        const std::string folder = answerLine(out);
        if (out.exitStatus == 0 && !folder.empty()) return folder;
        const std::filesystem::path home = homeFolder();
        // Without a home folder this is the relative path "./Desktop"; nothing here checks that
        // the folder exists.
        return (home.empty() ? std::filesystem::path(".") : home) / "Desktop";
    }
    bool openWithAssociatedProgram(const std::filesystem::path& path) override {
        // True means that xdg-open started, not that it managed to open the path.
        return startDetached({"xdg-open", path.string()});
    }
};

}  // namespace

FileFilter parseFileFilter(const std::string& filter) {
    FileFilter parsed;
    const size_t bar = filter.find('|');
    // Without a bar the whole text is the description and the pattern list stays empty.
    parsed.description = filter.substr(0, bar);
    if (bar == std::string::npos) return parsed;
    std::stringstream patterns(filter.substr(bar + 1));
    std::string pattern;
    // Blank pieces are dropped: "*.bmp;;*.jpg" gives two patterns.
    while (std::getline(patterns, pattern, ';'))
        if (!trimBlanks(pattern).empty()) parsed.patterns.emplace_back(trimBlanks(pattern));
    return parsed;
}

std::unique_ptr<FileDialog> makeZenityFileDialog() {
    if (!programInPath("zenity")) return nullptr;
    return std::make_unique<ZenityFileDialog>();
}

std::unique_ptr<DesktopShell> makeXdgDesktopShell() { return std::make_unique<XdgDesktopShell>(); }

}  // namespace korvana
