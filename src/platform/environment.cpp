/*
 * Looks up the executable's folder, the user's configuration folder, and whether a display or
 * terminal is there. Unknown folders come back as empty paths, and an empty environment variable
 * counts as unset.
 */
#include "platform/environment.h"

#include <unistd.h>

#include <cstdlib>

namespace korvana {
namespace {

const char* nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::filesystem::path programFolder() {
    std::error_code ec;
    // The link names the executable itself, so the folder does not depend on the working directory
    // or argv[0].
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path userConfigFolder() {
    if (const char* xdg = nonEmptyVariable("XDG_CONFIG_HOME")) return std::filesystem::path(xdg) / "korvana";
    if (const char* home = nonEmptyVariable("HOME")) return std::filesystem::path(home) / ".config" / "korvana";
    return {};
}

bool folderWritable(const std::filesystem::path& folder) {
    // Also false when the folder does not exist.
    return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

bool hasDisplay() { return nonEmptyVariable("DISPLAY") || nonEmptyVariable("WAYLAND_DISPLAY"); }

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

}  // namespace korvana
