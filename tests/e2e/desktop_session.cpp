/*
 * Runs an X server, and openbox if wanted, as child processes and drives the display through shell
 * tools. The server reports its display number over a pipe; that number becomes the DISPLAY
 * setting handed to the window manager and to the commands of a session, so nothing on the display
 * can run before it is known. Session commands go through one runner that adds the display and a
 * time limit, then through the same output reader the picture functions use directly, since those
 * work on files and need no display. Failures come back as empty values, false or -1 rather than
 * exceptions.
 */
#include "e2e/desktop_session.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

// POSIX has the program declare this itself; the constructor of ChildProcess copies it.
extern char** environ;

namespace korvana::test {
namespace {

// Xvfb picks a display no other server uses and writes its number once it accepts clients.
std::string readDisplayNumber(int fd) {
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The newline marks the number as complete: "1" read alone could be the start of "12". Polling
    // in steps of 100 ms lets the deadline be checked while the server is silent.
    while (std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        char buffer[16];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // End of file: the server went away without finishing its line, so waiting longer is
        // pointless.
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    if (number.find('\n') == std::string::npos) return {};
    return number.substr(0, number.find('\n'));
}

// Output counts only with exit status 0; anything else, a death by signal included, gives nullopt
// and drops what was read. A command that may exit otherwise on success has to hide that itself,
// as differingPixels does.
std::optional<std::string> commandOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[4096];
    // Read to the end before pclose, which waits for the command: one blocked on a full pipe would
    // not finish.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = ::pclose(pipe);
    // 124 is the status by which timeout(1) says that it stopped the command.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 124)
        std::fprintf(stderr, "display tool timed out: %s\n", command.c_str());
    if (status != 0) return std::nullopt;
    return output;
}

// Makes one shell word of any text. Nothing can be escaped inside single quotes, so a quote closes
// the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Where a stuck program's threads stand, for the run's output: each thread's name and the system
// call it waits in, and their stacks when gdb is there.
void printThreads(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::string command = "for t in " + tasks +
                          "/*; do echo \"thread $(cat $t/comm): $(cat $t/wchan) $(cat $t/syscall)\"; done >&2";
    // gdb gets its own time limit and an empty input, so that it can neither hang on the stuck
    // process nor wait for an answer.
    if (onPath("gdb"))
        command += "; timeout 60 gdb -p " + std::to_string(pid) +
                   " -batch -nx -ex 'thread apply all bt' </dev/null 2>&1 | grep -E '^(Thread|#)' >&2";
    [[maybe_unused]] const int status = std::system(command.c_str());
}

}  // namespace

// Needs at least the program name in args; it is looked up on PATH. A pid_ of 0 afterwards means
// that there is no child, and the other methods rely on that.
ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The caller's entries go first, so a lookup that takes the first match finds them before an
    // inherited entry of the same name. The list is complete before pointers into it are taken,
    // because growing it could move the strings.
    std::vector<std::string> environment = extraEnvironment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
}

// A program that does not end within 10 s of SIGTERM is killed, and said so: a stuck program
// must not hold the whole test run until its time-out.
ChildProcess::~ChildProcess() {
    // True also when nothing was started or the child was already reaped. On false pid_ is still
    // set, and the threads must be described before the kill, while they still exist.
    if (endsWithin(std::chrono::seconds(10))) return;
    std::fprintf(stderr, "process %d did not end within 10 s of SIGTERM: killed\n", static_cast<int>(pid_));
    describeThreads();
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

void ChildProcess::describeThreads() const {
    if (pid_ > 0) printThreads(pid_);
}

bool ChildProcess::running() {
    // waitpid gives 0 only while the child runs. Otherwise the child has been reaped here, and
    // pid_ is cleared because the system may give the number to another process, which a later
    // signal would hit.
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) != 0) pid_ = 0;
    return pid_ > 0;
}

bool ChildProcess::endsWithin(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return true;
    kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        // pid_ is kept on a time-out, so that the destructor can still kill and reap the child.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = 0;
    return true;
}

bool onPath(const std::string& program) { return std::system(("command -v " + program + " >/dev/null").c_str()) == 0; }

// Each channel is compared by itself and the limit is included: with tolerance 12, red 100 is near
// 112 but not 113.
bool Colour::near(const Colour& other, int tolerance) const {
    return std::abs(r - other.r) <= tolerance && std::abs(g - other.g) <= tolerance && std::abs(b - other.b) <= tolerance;
}

DesktopSession::DesktopSession(bool windowManager, const std::string& screenSize) {
    int pipeFds[2];
    // A plain pipe has no close-on-exec flag, so the server inherits the write end under the
    // number passed to -displayfd.
    if (::pipe(pipeFds) != 0) return;
    server_ = std::make_unique<ChildProcess>(
        // -noreset: by default the server starts over when its last client leaves, and a client that
        // connects in that moment (the window manager, the program) is refused.
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screenSize + "x24",
                                 "-nolisten", "tcp", "-noreset"},
        std::vector<std::string>{});
    ::close(pipeFds[1]);
    // Our copy of the write end is closed by now; while it was open, a server that died would
    // never show as end of file.
    const std::string number = server_->started() ? readDisplayNumber(pipeFds[0]) : std::string();
    ::close(pipeFds[0]);
    if (number.empty()) return;
    // Set before the manager starts, as both openbox and the xprop check in startManager take the
    // display from it.
    displayVariable_ = "DISPLAY=:" + number;
    ready_ = !windowManager || startManager();
}

// openbox is ready once it has set up its supporting window on the root. One that ends before
// (it could not open the display on a loaded machine) is started again.
bool DesktopSession::startManager() {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        manager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox"},
                                                  std::vector<std::string>{displayVariable_});
        if (!manager_->started()) return false;
        // The wait also stops when openbox has ended, to save the rest of the time limit; hence
        // the second running() check below. The pipeline's status is grep's, so run has a value
        // only when the property names a window.
        const bool supporting = waitFor([&] {
            return !manager_->running() ||
                   run("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window").has_value();
        });
        if (supporting && manager_->running()) return true;
        std::fprintf(stderr, "openbox did not start (attempt %d)\n", attempt);
    }
    return false;
}

bool DesktopSession::managerRunning() const { return manager_ && manager_->running(); }

DesktopSession::~DesktopSession() {
    // The manager is a client of the server and goes first, while its display is still there.
    manager_.reset();
    server_.reset();
}

// The command is quoted whole, so that its pipes and redirections run in the inner shell, under
// the display setting and the time limit.
std::optional<std::string> DesktopSession::run(const std::string& command) const {
    // Bounded: a tool that hangs on the display fails its step instead of the whole run.
    return commandOutput("env " + displayVariable_ + " timeout 30 sh -c " + quoted(command) + " 2>/dev/null");
}

std::vector<std::string> DesktopSession::windows(const std::string& namePattern, bool onlyVisible) const {
    std::vector<std::string> found;
    const auto output = run(std::string("xdotool search ") + (onlyVisible ? "--onlyvisible " : "") + "--name " +
                            quoted(namePattern));
    // A failed search looks the same to the caller as one without a match.
    if (!output) return found;
    std::istringstream lines(*output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) found.push_back(line);
    return found;
}

std::string DesktopSession::windowState(const std::string& window) const {
    const auto output = run("xprop -id " + window + " WM_STATE");
    // A window that is gone makes xprop fail, and counts as withdrawn.
    if (!output) return "Withdrawn";
    for (const char* state : {"Normal", "Iconic"})
        if (output->find(std::string("window state: ") + state) != std::string::npos) return state;
    return "Withdrawn";
}

void DesktopSession::click(int x, int y, int waitMs) const {
    run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
}

void DesktopSession::key(const std::string& name, int waitMs) const {
    run("xdotool key " + name);
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
}

void DesktopSession::parkPointer() const {
    // Ten pixels in from the bottom right corner of the default 1280 x 800 screen; a window
    // reaching that corner would still be hovered.
    run("xdotool mousemove 1270 790");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // hover fades end
}

void DesktopSession::screenshot(const std::filesystem::path& file) const {
    // Quoted here for the inner shell; run then quotes the whole command again for the outer one.
    run("import -window root " + quoted(file.string()));
}

Colour pixelOf(const std::filesystem::path& png, int x, int y) {
    Colour colour{-1, -1, -1};
    // The channels run from 0 to 1 in fx, so they are scaled by 255 and cut to whole numbers: 0.5
    // gives 127. Without output the colour keeps its -1 values.
    const auto output = commandOutput("convert " + quoted(png.string()) + " -format '%[fx:int(255*p{" +
                                      std::to_string(x) + "," + std::to_string(y) + "}.r)] %[fx:int(255*p{" +
                                      std::to_string(x) + "," + std::to_string(y) + "}.g)] %[fx:int(255*p{" +
                                      std::to_string(x) + "," + std::to_string(y) + "}.b)]' info:");
    if (output) std::istringstream(*output) >> colour.r >> colour.g >> colour.b;
    return colour;
}

std::vector<std::vector<int>> greyPixels(const std::filesystem::path& png, int x, int y, int w, int h) {
    std::vector<std::vector<int>> rows;
    // A plain-text grey map: "P2", width, height, maximum, then the values.
    const auto output = commandOutput("convert " + quoted(png.string()) + " -crop " + std::to_string(w) + "x" +
                                      std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                                      " +repage -colorspace Gray -depth 8 -compress none pgm:-");
    if (!output) return rows;
    std::istringstream values(*output);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    if (!(values >> magic >> width >> height >> maximum) || magic != "P2") return rows;
    // Sized by the header, not by w and h, because a crop is cut at the picture's edge: 100
    // columns from x = 1230 of a picture 1280 wide give 50.
    rows.assign(static_cast<size_t>(height), std::vector<int>(static_cast<size_t>(width)));
    // Too few values give an empty result, not rows partly filled with zeros.
    for (auto& row : rows)
        for (int& v : row)
            if (!(values >> v)) return {};
    return rows;
}

long differingPixels(const std::filesystem::path& a, const std::filesystem::path& b, int x, int y, int w, int h) {
    const std::string crop = " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
                             std::to_string(y) + " +repage ";
    // The cut-out parts are written beside the pictures and stay there; a later call on the same
    // picture replaces them.
    const std::string cropA = a.string() + ".part.png", cropB = b.string() + ".part.png";
    if (!commandOutput("convert " + quoted(a.string()) + crop + quoted(cropA)) ||
        !commandOutput("convert " + quoted(b.string()) + crop + quoted(cropB)))
        return -1;
    // compare writes the count on standard error and exits 1 when the pictures differ
    const auto output = commandOutput("compare -metric AE " + quoted(cropA) + " " + quoted(cropB) + " null: 2>&1; true");
    if (!output || output->empty()) return -1;
    return std::atol(output->c_str());
}

}  // namespace korvana::test
