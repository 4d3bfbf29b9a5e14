/*
 * Answers questions about the process, its folders and its session from the environment, /proc and
 * system calls. For folders and displays, a variable set to nothing counts as unset. What cannot
 * be learned becomes an empty path or nullopt, and this carries through: no program file means no
 * folder and no companion places.
 */
#include "platform/desktop/environment.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace korvana {
namespace {

const char* nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::filesystem::path programFile() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

std::filesystem::path programFolder() { return programFile().parent_path(); }

std::vector<std::filesystem::path> companionProgramPlaces(const std::string& name) {
    const std::filesystem::path folder = programFolder();
    if (folder.empty()) return {};
    // From /opt/k/bin the second place is /opt/k/libexec/korvana/name; the ".." is removed from
    // the text alone, without looking at links.
    return {folder / name, (folder / ".." / "libexec" / "korvana" / name).lexically_normal()};
}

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
    return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

long processId() { return static_cast<long>(::getpid()); }

// Signal 0 only tests for existence. EPERM means the process lives under another user, so ESRCH
// alone counts as gone. Zero and negative numbers would address process groups.
bool processIsGone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

namespace {

// When the process started, in seconds since the epoch; nullopt when /proc does not say.
std::optional<std::int64_t> processStartTime(long pid) {
    static const std::optional<std::int64_t> bootTime = [] () -> std::optional<std::int64_t> {
        std::ifstream stat("/proc/stat");
        for (std::string word; stat >> word;)
            if (word == "btime" && stat >> word) return std::stoll(word);
        return std::nullopt;
    }();
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!bootTime || !std::getline(stat, line)) return std::nullopt;
    // The name in parentheses may hold blanks: the fields are counted after its closing one.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    // The first field after the name is number 3, the state; number 22 is the start in clock ticks
    // since boot. With a boot time of 1000 and 100 ticks a second, 250 ticks give 1002.
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) return *bootTime + std::stoll(field) / ::sysconf(_SC_CLK_TCK);
    return std::nullopt;
}

}  // namespace

bool processIsGoneSince(long pid, std::int64_t madeAt) {
    if (processIsGone(pid)) return true;
    const auto started = processStartTime(pid);
    // For madeAt 1000, a start at 1001 still passes as the maker and one at 1002 does not. An
    // unknown start counts as not gone.
    return started && *started > madeAt + 1;  // a second of slack for the clock's steps
}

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
    // A TZ that is already set, even to nothing, is kept.
    if (!std::getenv("TZ")) ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

}  // namespace korvana
