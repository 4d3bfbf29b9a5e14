#include "platform/log/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "platform/fs/beneath.h"

namespace korvana {
namespace {

// The log's folder itself, never a link standing in its place (whose target would be made
// private and written); the folders above it are the user's own.
UniqueFd openLogFolder(const std::filesystem::path& folder) {
    return UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

UniqueFd openForAppending(int folder, const std::string& name) {
    return UniqueFd(::openat(folder, name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

// The file the name stands for now is the one fd holds (another process may have rotated it).
bool stillNamed(int folder, const std::string& name, int fd) {
    struct stat named {}, held {};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// The text of a regular file in folder; none when it is missing, a link or something else.
std::optional<std::string> textOf(int folder, const std::string& name) {
    const UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat held {};
    if (!fd.valid() || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) return std::nullopt;
    std::string text;
    char buffer[1 << 16];
    ssize_t got;
    while ((got = ::read(fd.get(), buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    if (got < 0) return std::nullopt;
    return text;
}

std::vector<std::string> linesOf(int folder, const std::string& name) {
    std::vector<std::string> lines;
    const std::string text = textOf(folder, name).value_or(std::string());
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

std::filesystem::path olderLogCopy(const std::filesystem::path& file) { return file.string() + ".1"; }

bool appendLogLine(const std::filesystem::path& file, std::string_view line, std::uintmax_t maxBytes) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return false;
    const UniqueFd folder = openLogFolder(file.parent_path());
    if (!folder.valid() || ::fchmod(folder.get(), 0700) != 0) return false;
    const std::string name = file.filename().string();
    const std::string older = olderLogCopy(file).filename().string();
    const std::string text = std::string(line) + "\n";
    // A writer that waited for the lock while another rotated opens the new file and tries again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        UniqueFd fd = openForAppending(folder.get(), name);
        if (!fd.valid() || ::flock(fd.get(), LOCK_EX) != 0) return false;
        if (!stillNamed(folder.get(), name, fd.get())) continue;
        struct stat held {};
        if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) return false;
        if (held.st_size > 0 && static_cast<std::uintmax_t>(held.st_size) + text.size() > maxBytes) {
            if (::renameat(folder.get(), name.c_str(), folder.get(), older.c_str()) != 0) return false;
            continue;  // the lock stays with the old copy; the next round takes the new file's
        }
        return ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    return false;
}

std::optional<std::string> readLogFile(const std::filesystem::path& file) {
    const UniqueFd folder = openLogFolder(file.parent_path());
    if (!folder.valid()) return std::nullopt;
    return textOf(folder.get(), file.filename().string());
}

std::vector<std::string> lastLogLines(const std::filesystem::path& file, std::size_t count) {
    const UniqueFd folder = openLogFolder(file.parent_path());
    if (!folder.valid()) return {};
    std::vector<std::string> lines = linesOf(folder.get(), file.filename().string());
    if (lines.size() < count) {
        std::vector<std::string> older = linesOf(folder.get(), olderLogCopy(file).filename().string());
        lines.insert(lines.begin(), older.begin(), older.end());
    }
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

}  // namespace korvana
