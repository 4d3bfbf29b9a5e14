/*
 * Reads, writes, copies, renames and deletes files through POSIX calls and std::filesystem,
 * reporting failures as errno values. Whole-file writes and copies fill a temporary file beside
 * the target and then rename it over the target, so a failure before the rename leaves the old
 * file untouched. A replacement must be opened, filled and committed in that order; if it is
 * dropped earlier, its destructor removes the temporary file.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

namespace korvana {
namespace {

// Owns one descriptor and closes it on every return path. Copying is deleted because two owners
// would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// A name beside target that no other writer uses.
fs::path temporaryPathBeside(const fs::path& target) {
    // The process id separates programs and the counter separates writers within this one: "a.txt"
    // in process 812 first gets "a.txt.korvana-812-0.tmp". Staying in the target's folder lets the
    // final rename work within one file system.
    static std::atomic<unsigned> counter{0};
    fs::path path = target;
    path += ".korvana-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    return path;
}

IoResult writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return IoResult::fail(errno);
        }
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

// The mode a replaced file keeps; new files get the usual 0644 (less the umask).
mode_t modeFor(const fs::path& target) {
    struct stat st {};
    // The owner's write bit is always added: a 0444 file asks for 0644.
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return (st.st_mode & 0777) | 0200;
    return 0644;
}

// Both loops count down the same remainder and use the descriptors' own offsets, so the second
// carries on where the first stopped.
IoResult copyContents(int from, int to, off_t size) {
    off_t left = size;
    while (left > 0) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(left), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // These errors mean that this call cannot serve this pair of files, so plain reads and
            // writes take over instead of failing the copy.
            if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) break;
            return IoResult::fail(errno);
        }
        if (n == 0) break;  // the source shrank while we copied
        left -= n;
    }
    // Fallback for file systems the kernel cannot copy between.
    char buffer[1 << 16];
    while (left > 0) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return IoResult::fail(errno);
        }
        if (n == 0) break;
        if (auto r = writeAll(to, std::string_view(buffer, static_cast<size_t>(n))); !r) return r;
        left -= n;
    }
    return {};
}

}  // namespace

// EINVAL also covers this code's own refusals, such as an empty path, so its text speaks of the
// path. Codes without a text show their number.
std::string ioErrorText(IoResult result) {
    switch (result.error) {
        case 0: return "成功";
        case EACCES:
        case EPERM: return "没有权限";
        case EROFS: return "磁盘只读";
        case ENOSPC:
        case EDQUOT: return "磁盘空间不足";
        case ENOENT: return "文件或文件夹不存在";
        case EISDIR: return "目标是一个文件夹";
        case ENOTDIR: return "路径中有同名文件";
        case EEXIST: return "已有同名文件";
        case ENAMETOOLONG: return "路径太长";
        case EBUSY: return "文件正被占用";
        case EINVAL: return "路径无效";
        case ENOTEMPTY: return "文件夹不为空";
        default: return "读写错误（" + std::to_string(result.error) + "）";
    }
}

bool fileExists(const fs::path& path) {
    struct stat st {};
    // True for a folder as well. stat follows links, so a link to nothing counts as missing.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool folderExists(const fs::path& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

IoResult makeFolders(const fs::path& path) {
    if (path.empty()) return IoResult::fail(EINVAL);
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return IoResult::fail(ec.value());
    // Success means that a folder stands at the path, even when nothing had to be created.
    return folderExists(path) ? IoResult::ok() : IoResult::fail(ENOTDIR);
}

std::optional<std::string> readFile(const fs::path& path, IoResult* result) {
    const auto report = [result](IoResult r) {
        if (result) *result = r;
    };
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        report(IoResult::fail(errno));
        return std::nullopt;
    }
    std::string data;
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            report(IoResult::fail(errno));
            // What was read before the error is dropped, so a caller never gets a partial file.
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    report({});
    return data;
}

// Each early return leaves the clean-up to the destructor of the replacement.
IoResult writeFileAtomic(const fs::path& path, std::string_view bytes) {
    FileReplacement file(path);
    if (auto r = file.open(); !r) return r;
    if (auto r = file.write(bytes); !r) return r;
    return file.commit(true);
}

IoResult copyFileAtomic(const fs::path& from, const fs::path& to) {
    if (from.empty() || to.empty()) return IoResult::fail(EINVAL);
    FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.valid()) return IoResult::fail(errno);
    struct stat st {};
    // Asking the open descriptor rather than the path ties type and size to the very file being
    // copied, even if the name is reused meanwhile.
    if (::fstat(source.get(), &st) != 0) return IoResult::fail(errno);
    if (!S_ISREG(st.st_mode)) return IoResult::fail(EISDIR);
    FileReplacement target(to);
    if (auto r = target.open(); !r) return r;
    if (auto r = copyContents(source.get(), target.fd_, st.st_size); !r) return r;
    return target.commit(true);
}

IoResult renamePath(const fs::path& from, const fs::path& to) {
    if (from.empty() || to.empty()) return IoResult::fail(EINVAL);
    // An existing file at the new name is replaced. A move to another file system fails, as there
    // is no fallback to copying.
    if (::rename(from.c_str(), to.c_str()) != 0) return IoResult::fail(errno);
    return {};
}

IoResult deleteFile(const fs::path& path) {
    if (path.empty()) return IoResult::fail(EINVAL);
    // A file that is already gone counts as deleted.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return IoResult::fail(errno);
    return {};
}

IoResult deleteTreeInside(const fs::path& tree, const fs::path& container) {
    if (tree.empty() || container.empty()) return IoResult::fail(EINVAL);
    const fs::path normalTree = tree.lexically_normal();
    const fs::path normalContainer = container.lexically_normal();
    if (!normalTree.is_absolute() || normalTree == normalTree.root_path()) return IoResult::fail(EINVAL);
    // Compared as text: inside /data/games, /data/games/a gives "a" and passes, while /data/games
    // itself gives "." and /data/games/../x gives "../x", both refused. A relative container gives
    // an empty result, refused too.
    const fs::path inside = normalTree.lexically_relative(normalContainer);
    if (inside.empty() || inside == "." || *inside.begin() == "..") return IoResult::fail(EINVAL);
    std::error_code ec;
    fs::remove_all(normalTree, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return IoResult::fail(ec.value());
    return {};
}

// Only chooses the names; nothing on disk changes until open.
FileReplacement::FileReplacement(const fs::path& target)
    : target_(target), temporary_(temporaryPathBeside(target)) {}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

IoResult FileReplacement::open() {
    if (target_.empty()) return IoResult::fail(EINVAL);
    // Renaming a file onto a folder would fail in commit anyway; checking here reports it before
    // any content is written.
    if (folderExists(target_)) return IoResult::fail(EISDIR);
    // O_EXCL makes an existing file of that name an error instead of overwriting it.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modeFor(target_));
    return fd_ >= 0 ? IoResult::ok() : IoResult::fail(errno);
}

IoResult FileReplacement::write(std::string_view bytes) {
    if (fd_ < 0) return IoResult::fail(EBADF);
    return writeAll(fd_, bytes);
}

IoResult FileReplacement::commit(bool flushToDisk) {
    if (fd_ < 0) return IoResult::fail(EBADF);
    // Flushing comes before the rename, so that after a crash the target's name does not lead to
    // content that never reached the disk.
    if (flushToDisk && ::fsync(fd_) != 0) return IoResult::fail(errno);
    // The member is cleared before closing, so the destructor cannot close the number again, even
    // when close reports an error.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return IoResult::fail(errno);
    // The rename swaps the file in one step: other programs opening the target find either the old
    // content or the new.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return IoResult::fail(errno);
    committed_ = true;
    return {};
}

}  // namespace korvana
