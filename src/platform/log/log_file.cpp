#include "platform/log/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

#include "platform/fs/beneath.h"

namespace korvana {
namespace {

UniqueFd openForAppending(const std::filesystem::path& file) {
    return UniqueFd(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

// The file the path names now is the one fd holds (another process may have rotated it).
bool stillNamed(const std::filesystem::path& file, int fd) {
    struct stat named {}, held {};
    return ::stat(file.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::filesystem::path olderLogCopy(const std::filesystem::path& file) { return file.string() + ".1"; }

bool appendLogLine(const std::filesystem::path& file, std::string_view line, std::uintmax_t maxBytes) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return false;
    ::chmod(file.parent_path().c_str(), 0700);
    const std::string text = std::string(line) + "\n";
    // A writer that waited for the lock while another rotated opens the new file and tries again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        UniqueFd fd = openForAppending(file);
        if (!fd.valid() || ::flock(fd.get(), LOCK_EX) != 0) return false;
        if (!stillNamed(file, fd.get())) continue;
        struct stat held {};
        if (::fstat(fd.get(), &held) != 0) return false;
        if (held.st_size > 0 && static_cast<std::uintmax_t>(held.st_size) + text.size() > maxBytes) {
            if (::rename(file.c_str(), olderLogCopy(file).c_str()) != 0) return false;
            continue;  // the lock stays with the old copy; the next round takes the new file's
        }
        return ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    return false;
}

std::vector<std::string> lastLogLines(const std::filesystem::path& file, std::size_t count) {
    std::vector<std::string> lines = linesOf(file);
    if (lines.size() < count) {
        std::vector<std::string> older = linesOf(olderLogCopy(file));
        lines.insert(lines.begin(), older.begin(), older.end());
    }
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

}  // namespace korvana
