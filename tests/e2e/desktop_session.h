#pragma once
// A desktop for whole-program window tests: an X server (Xvfb), optionally with a window manager
// (openbox), the program in it, and the tools a player's hands and eyes stand in for: xdotool
// clicks and keys, screenshots by ImageMagick, window state by xprop.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvana::test {

// A child process that is ended when the object goes.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool started() const { return pid_ > 0; }
    // Whether it has not ended yet.
    bool running();
    // Sends SIGTERM; whether it ended within the limit (else it is left to the destructor).
    bool endsWithin(std::chrono::milliseconds limit);
    // Writes where its threads stand to standard error, for a failure's message.
    void describeThreads() const;

private:
    pid_t pid_ = 0;
};

bool onPath(const std::string& program);

template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(15));

struct Colour {
    int r = 0, g = 0, b = 0;
    bool near(const Colour& other, int tolerance = 12) const;
};

class DesktopSession {
public:
    // Starts Xvfb (1280 x 800 unless told otherwise) and, when asked, openbox on it.
    explicit DesktopSession(bool windowManager, const std::string& screenSize = "1280x800");
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;
    bool ready() const { return ready_; }
    const std::string& displayVariable() const { return displayVariable_; }
    // Whether the window manager is still there (a failure's message says when it is gone).
    bool managerRunning() const;

    // Runs a shell command on this display; its standard output, or nullopt when it failed.
    std::optional<std::string> run(const std::string& command) const;
    // Windows whose name matches the pattern (xdotool search --name), visible ones only when asked.
    std::vector<std::string> windows(const std::string& namePattern, bool onlyVisible = false) const;
    // "Normal", "Iconic" or "Withdrawn" (WM_STATE as the window manager keeps it).
    std::string windowState(const std::string& window) const;
    // Clicks at a screen point, then gives the program time to answer.
    void click(int x, int y, int waitMs = 400) const;
    void key(const std::string& name, int waitMs = 400) const;
    // Moves the pointer out of every window (no hovered control changes a screenshot).
    void parkPointer() const;
    // A PNG of the whole screen.
    void screenshot(const std::filesystem::path& file) const;

private:
    bool startManager();

    std::unique_ptr<ChildProcess> server_, manager_;
    std::string displayVariable_;
    bool ready_ = false;
};

// The colour of one pixel of a PNG.
Colour pixelOf(const std::filesystem::path& png, int x, int y);
// The luminance (0–255) of a rectangle of a PNG, row by row; empty when it cannot be read.
std::vector<std::vector<int>> greyPixels(const std::filesystem::path& png, int x, int y, int w, int h);
// How many pixels differ between the same rectangle of two PNGs.
long differingPixels(const std::filesystem::path& a, const std::filesystem::path& b, int x, int y, int w, int h);

// Drops files on a window through the X drag-and-drop protocol, as a file manager does when
// several files are dragged at once. False when the window did not take them.
bool dropFiles(const DesktopSession& desktop, const std::string& window, int x, int y,
               const std::vector<std::filesystem::path>& files);

template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

}  // namespace korvana::test
