/*
 * Reads facts about this process and its session from /proc, the environment and the C library. A
 * variable that is set but empty counts as unset for the folders and the display test. The
 * per-user folders share one rule that ends in an empty path when no home folder is known, so
 * callers must allow for that.
 */
#include "platform/desktop/environment.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>

namespace korvana {
namespace {

const char* nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::filesystem::path programFile() {
    std::error_code ec;
    // The error code keeps a failed read from throwing; it becomes an empty path.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

std::filesystem::path programFolder() { return programFile().parent_path(); }

std::filesystem::path homeFolder() {
    const char* home = nonEmptyVariable("HOME");
    return home ? std::filesystem::path(home) : std::filesystem::path();
}

namespace {
// $variable/korvana, else ~/fallback/korvana, as the XDG base directories say.
std::filesystem::path userFolder(const char* variable, const char* fallback) {
    if (const char* xdg = nonEmptyVariable(variable)) return std::filesystem::path(xdg) / "korvana";
    if (const auto home = homeFolder(); !home.empty()) return home / fallback / "korvana";
    return {};
}
}  // namespace

std::filesystem::path userConfigFolder() { return userFolder("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path userDataFolder() { return userFolder("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path userCacheFolder() { return userFolder("XDG_CACHE_HOME", ".cache"); }

std::filesystem::path userStateFolder() { return userFolder("XDG_STATE_HOME", ".local/state"); }

bool folderWritable(const std::filesystem::path& folder) {
    // A missing folder gives false too, not just one without write permission.
    return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

long processId() { return static_cast<long>(::getpid()); }

// Signal 0 delivers nothing and only checks the number. EPERM means a process exists under another
// user, so only ESRCH counts as gone. Zero and negative numbers would address process groups.
bool processIsGone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

bool hasDisplay() { return nonEmptyVariable("DISPLAY") || nonEmptyVariable("WAYLAND_DISPLAY"); }

std::tm currentLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

void settleTimeZone() {
    // A TZ that is set but empty stays as it is, hence the plain getenv.
    if (!std::getenv("TZ")) ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

}  // namespace korvana
