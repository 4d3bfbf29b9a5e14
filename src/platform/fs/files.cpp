/*
 * Reads, writes, copies, renames and deletes files, and reports each failure as the errno of the
 * step that failed. A FilePath becomes a descriptor through openPath, which goes through
 * openBeneath when the path is confined; steps that change a name use openSlot, which opens the
 * parent folder and leaves the last component to an *at call. Writers that replace a file share
 * FileReplacement, used in the order open, write, commit. Its temporary names carry the writer's
 * pid, by which a later open finds and sweeps what a dead process left.
 */
#include "platform/fs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/desktop/environment.h"
#include "platform/fs/folder_listing.h"

namespace korvana {
namespace {

constexpr std::string_view kTemporaryMark = ".korvana-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// Opens path with openat's flags: below its anchor when confined, as it stands otherwise.
int openPath(const FilePath& path, int flags, mode_t mode = 0) {
    if (!path.confined()) {
        const int fd = ::open(path.full().c_str(), flags | O_CLOEXEC, mode);
        return fd >= 0 ? fd : -errno;
    }
    // A failed openAnchor leaves its negative errno in the UniqueFd, which counts as invalid and
    // closes nothing, so get() hands the error on.
    UniqueFd anchor(openAnchor(path));
    if (!anchor.valid()) return anchor.get();
    return openBeneath(anchor.get(), path.relative(), flags, mode);
}

// "<target>.korvana-<pid>-<n>.tmp": ours, and which process wrote it.
bool procFdAvailable() {
    // Looked up once per process. X_OK on a folder is the right to search it, which linking
    // through /proc/self/fd/<n> needs.
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// For "save.json" in process 4242 the first name is "save.json.korvana-4242-0.tmp". The pid keeps
// processes apart and the atomic counter keeps threads apart; writerOfTemporary parses this form,
// so the two must change together.
std::string temporaryNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return target + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
           std::string(kTemporarySuffix);
}

// Takes the name apart from its end: "save.json.korvana-4242-0.tmp" loses ".tmp", then everything
// up to the mark, and "4242-0" gives 4242. rfind picks the last mark, so a target whose own name
// contains the mark still yields the pid of its latest writer.
std::optional<pid_t> writerOfTemporary(std::string_view name) {
    if (name.size() <= kTemporarySuffix.size() || !name.ends_with(kTemporarySuffix)) return std::nullopt;
    name.remove_suffix(kTemporarySuffix.size());
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos) return std::nullopt;
    name.remove_prefix(mark + kTemporaryMark.size());
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) return std::nullopt;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
    // from_chars stops at the first character that is no digit, so the end check is what refuses
    // "42x-0". A looser match could let the sweep delete a user's file.
    if (error != std::errc() || end != name.data() + dash || pid <= 0) return std::nullopt;
    unsigned counter = 0;
    const auto [end2, error2] = std::from_chars(name.data() + dash + 1, name.data() + name.size(), counter);
    if (error2 != std::errc() || end2 != name.data() + name.size()) return std::nullopt;
    return pid;
}

// write may take fewer bytes than it was given, so the loop goes on with the rest. After a failure
// the bytes before it are already in the file.
IoResult writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return IoResult::fail(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

}  // namespace

// Works depth first, because AT_REMOVEDIR takes only an empty folder, and holds one open
// descriptor per level. An entry that vanishes meanwhile counts as removed; the first other error
// stops the run and leaves the rest of the tree standing.
IoResult removeTreeAt(int folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? IoResult::ok() : IoResult::fail(errno);
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) return IoResult::fail(errno);
        return {};
    }
    // O_NOFOLLOW matters although the type was just checked: a folder swapped for a link since
    // then makes this open fail instead of leading the deletion elsewhere.
    const UniqueFd inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!inner.valid()) return IoResult::fail(errno);
    const auto entries = listFolderAt(inner.get());
    if (!entries) return IoResult::fail(errno);
    for (const FolderEntry& child : *entries)
        if (auto r = removeTreeAt(inner.get(), child.name); !r) return r;
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return IoResult::fail(errno);
    return {};
}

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
        case EXDEV:
        case ELOOP: return "路径指向游戏目录之外";
        case kNotRegularFile:
        case ENXIO: return "不是普通文件";  // a socket or a device without its driver
        case EIO: return "磁盘读写出错";
        case EFBIG: return "文件太大";
        case kSourceShrank: return "文件在复制时被改动";
        case ENOLCK: return "无法锁定文件夹，不能确保没有另一个程序同时修改它";
        default: return "读写错误（" + std::to_string(result.error) + "）";
    }
}

// O_PATH needs no permission on the file itself and starts no device or FIFO. Every failure reads
// as absent, including a dangling link or a parent folder that may not be searched.
bool fileExists(const FilePath& path) {
    if (path.empty()) return false;
    UniqueFd fd(openPath(path, O_PATH));
    return fd.valid();
}

bool folderExists(const FilePath& path) {
    if (path.empty()) return false;
    UniqueFd fd(openPath(path, O_PATH | O_DIRECTORY));
    return fd.valid();
}

bool regularFileExists(const FilePath& path) {
    if (path.empty()) return false;
    UniqueFd fd(openPath(path, O_PATH));
    struct stat st {};
    return fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
}

int openAnchor(const FilePath& path) {
    const auto& anchor = path.anchorFolder();
    if (anchor && anchor->handle.valid()) {
        // The caller gets a duplicate that it owns and closes; closing the shared handle itself
        // would break every other path below this anchor.
        const int fd = ::fcntl(anchor->handle.get(), F_DUPFD_CLOEXEC, 0);
        return fd >= 0 ? fd : -errno;
    }
    const int fd = ::open(path.anchor().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
}

// The result can be non-null with an invalid handle when the folder could not be opened. Paths
// below it then open the anchor by its path on each use.
std::shared_ptr<const AnchorFolder> anchorFolderOf(const FilePath& folder) {
    if (folder.empty()) return nullptr;
    if (folder.confined() && folder.relative().empty()) return folder.anchorFolder();
    auto anchor = std::make_shared<AnchorFolder>();
    anchor->path = folder.full();
    anchor->handle = openFolder(folder);
    return anchor;
}

UniqueFd openFolder(const FilePath& folder) {
    if (folder.empty()) return UniqueFd();
    const int fd = openPath(folder, O_PATH | O_DIRECTORY);
    return fd >= 0 ? UniqueFd(fd) : UniqueFd();
}

// Resolves only the parent: "saves/a.txt" gives a handle of saves and the name "a.txt". The name
// itself stays unresolved, so a rename or unlink through the slot acts on a link standing there
// and not on its target. The slot is filled only on success.
IoResult openSlot(const FilePath& path, FileSlot& slot) {
    if (path.empty()) return IoResult::fail(EINVAL);
    const fs::path name = path.confined() ? path.relative().filename() : path.full().filename();
    if (path.confined() && path.relative().empty()) return IoResult::fail(EINVAL);  // the anchor itself
    if (name.empty() || name == "." || name == "..") return IoResult::fail(EINVAL);
    const int fd = openPath(path.parent(), O_PATH | O_DIRECTORY);
    if (fd < 0) return IoResult::fail(-fd);
    slot.folder = UniqueFd(fd);
    slot.name = name.string();
    return {};
}

IoResult makeFolders(const FilePath& path) {
    if (path.empty()) return IoResult::fail(EINVAL);
    if (!path.confined()) {
        std::error_code ec;
        fs::create_directories(path.full(), ec);
        if (ec) return IoResult::fail(ec.value());
    } else {
        // One component at a time, each made in a folder opened below the anchor.
        FilePath step = FilePath::below(path.anchorFolder(), {});
        // "mods/a" is made as "mods", then "mods/a". EEXIST is accepted because another process
        // may make the same folder between the check and mkdirat.
        for (const auto& part : path.relative()) {
            step = step / part;
            if (folderExists(step)) continue;
            FileSlot slot;
            if (auto r = openSlot(step, slot); !r) return r;
            if (::mkdirat(slot.folder.get(), slot.name.c_str(), 0777) != 0 && errno != EEXIST)
                return IoResult::fail(errno);
        }
    }
    // An accepted EEXIST can also come from something that is no folder, so success depends on
    // this open. ENOENT here means the name is taken but leads nowhere, as with a dangling link,
    // and is reported as ENOTDIR.
    const int fd = openPath(path, O_PATH | O_DIRECTORY);
    if (fd < 0) return IoResult::fail(-fd == ENOENT ? ENOTDIR : -fd);
    ::close(fd);
    return {};
}

UniqueFd openRegularFile(const FilePath& path, IoResult* result) {
    const auto report = [result](IoResult r) {
        if (result) *result = r;
    };
    if (path.empty()) {
        report(IoResult::fail(EINVAL));
        return UniqueFd();
    }
    // Without O_NONBLOCK opening a FIFO waits for a writer; the check below refuses it anyway.
    UniqueFd fd(openPath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) {
        // fd holds the negative errno from openPath, so negating the released value gives the
        // error back.
        report(IoResult::fail(-fd.release()));
        return UniqueFd();
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        report(IoResult::fail(errno));
        return UniqueFd();
    }
    // The type comes from the open descriptor and not from the path, so the file checked is the
    // very file the caller reads.
    if (!S_ISREG(st.st_mode)) {
        report(IoResult::fail(S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile));
        return UniqueFd();
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    report({});
    return fd;
}

// Null offsets make copy_file_range use and advance the offsets of both descriptors, so the read
// loop can take over wherever the kernel copy stopped. Both descriptors must therefore stand at
// the right place on entry.
IoResult copyFileStart(int from, int to, std::int64_t size) {
    off_t left = static_cast<off_t>(size);
    while (left > 0) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(left), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // These errors say that the kernel cannot copy between these two files, not that
            // reading or writing failed, so the plain loop gets its turn.
            if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) break;
            return IoResult::fail(errno);
        }
        // Leaves left above zero; the read loop below then meets the end of the source too, and
        // the result is kSourceShrank.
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
    return left > 0 ? IoResult::fail(kSourceShrank) : IoResult::ok();
}

bool isWriterTemporaryName(std::string_view name) { return writerOfTemporary(name).has_value(); }

// This process's own temporaries are never stale, since another thread may still be writing them.
bool isStaleWriterTemporaryName(std::string_view name) {
    const auto writer = writerOfTemporary(name);
    return writer && *writer != ::getpid() && processIsGone(*writer);
}

std::optional<std::string> readFile(const FilePath& path, IoResult* result) {
    const auto report = [result](IoResult r) {
        if (result) *result = r;
    };
    IoResult opened;
    UniqueFd fd = openRegularFile(path, &opened);
    if (!fd.valid()) {
        report(opened);
        return std::nullopt;
    }
    // Read straight into a string of the file's size: growing it chunk by chunk copies a large
    // file many times over. A file that grows meanwhile is read to its end all the same.
    struct stat st {};
    std::string data(::fstat(fd.get(), &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0, '\0');
    size_t filled = 0;
    char spare[1 << 16];
    while (true) {
        // A file of 10 bytes that grows to 15 while being read fills data with its first 10, then
        // the other 5 arrive through spare and are appended. A file that reports size 0 is read
        // through spare from the start.
        const bool inPlace = filled < data.size();
        const ssize_t n = inPlace ? ::read(fd.get(), data.data() + filled, data.size() - filled)
                                  : ::read(fd.get(), spare, sizeof spare);
        if (n < 0) {
            if (errno == EINTR) continue;
            report(IoResult::fail(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        if (!inPlace) data.append(spare, static_cast<size_t>(n));
        filled += static_cast<size_t>(n);
    }
    // A file that shrank leaves unread zero bytes at the end of data; this cuts them off.
    data.resize(filled);
    report({});
    return data;
}

bool sameFileBytes(const FilePath& a, const FilePath& b) {
    // A missing or unreadable file is no match here, so false does not prove that the bytes
    // differ.
    const UniqueFd first = openRegularFile(a, nullptr), second = openRegularFile(b, nullptr);
    struct stat firstStat {}, secondStat {};
    if (!first.valid() || !second.valid() || ::fstat(first.get(), &firstStat) != 0 ||
        ::fstat(second.get(), &secondStat) != 0 || firstStat.st_size != secondStat.st_size)
        return false;
    std::vector<char> left(1 << 20), right(1 << 20);
    for (;;) {
        const ssize_t got = ::read(first.get(), left.data(), left.size());
        if (got < 0 && errno == EINTR) continue;
        // At the end of the first file the second must end as well, which a one-byte read checks
        // in case it grew after the sizes were compared.
        if (got <= 0) return got == 0 && ::read(second.get(), right.data(), 1) == 0;
        std::size_t have = 0;
        // One read of the second file may return less than the first did, so it is repeated until
        // both buffers hold the same number of bytes.
        while (have < static_cast<std::size_t>(got)) {
            const ssize_t more = ::read(second.get(), right.data() + have, static_cast<std::size_t>(got) - have);
            if (more < 0 && errno == EINTR) continue;
            if (more <= 0) return false;
            have += static_cast<std::size_t>(more);
        }
        if (std::memcmp(left.data(), right.data(), have) != 0) return false;
    }
}

IoResult writeFileAtomic(const FilePath& path, std::string_view bytes) {
    // Each early return drops file, whose destructor removes the temporary and leaves the target
    // as it was.
    FileReplacement file(path);
    if (auto r = file.open(); !r) return r;
    if (auto r = file.write(bytes); !r) return r;
    return file.commit(true);
}

namespace {

// Opens target beside to and copies from into it, ready to be committed.
IoResult copyIntoReplacement(const FilePath& from, FileReplacement& target) {
    IoResult opened;
    // The source is opened before the target, so a missing or unreadable source fails before
    // anything is made in the target's folder.
    UniqueFd source = openRegularFile(from, &opened);
    if (!source.valid()) return opened;
    struct stat st {};
    if (::fstat(source.get(), &st) != 0) return IoResult::fail(errno);
    if (auto r = target.open(); !r) return r;
    return copyFileStart(source.get(), target.fd(), st.st_size);
}

}  // namespace

IoResult copyFileAtomic(const FilePath& from, const FilePath& to) {
    if (from.empty() || to.empty()) return IoResult::fail(EINVAL);
    FileReplacement target(to);
    if (auto r = copyIntoReplacement(from, target); !r) return r;
    return target.commit(true);
}

IoResult copyFileKeepingOld(const FilePath& from, const FilePath& to, std::optional<FilePath>& kept) {
    kept.reset();
    if (from.empty() || to.empty()) return IoResult::fail(EINVAL);
    FileReplacement target(to);
    if (auto r = copyIntoReplacement(from, target); !r) return r;
    std::string keptName;
    if (auto r = target.commitKeepingOld(keptName); !r) return r;
    // Built from to's parent so that the kept file stays confined to the same anchor. kept remains
    // empty on every failure.
    if (!keptName.empty()) kept = to.parent() / keptName;
    return {};
}

// A link at from is moved as a link, and a file already at to is replaced. Both names must be on
// one file system, else renameat fails with EXDEV.
IoResult renamePath(const FilePath& from, const FilePath& to) {
    FileSlot source, target;
    if (auto r = openSlot(from, source); !r) return r;
    if (auto r = openSlot(to, target); !r) return r;
    if (::renameat(source.folder.get(), source.name.c_str(), target.folder.get(), target.name.c_str()) != 0)
        return IoResult::fail(errno);
    return {};
}

IoResult deleteFile(const FilePath& path) {
    FileSlot slot;
    // A missing parent folder means that the file is missing too, hence success. A folder at the
    // name is not removed: unlinkat without AT_REMOVEDIR refuses it.
    if (auto r = openSlot(path, slot); !r) return r.error == ENOENT ? IoResult::ok() : r;
    if (::unlinkat(slot.folder.get(), slot.name.c_str(), 0) != 0 && errno != ENOENT) return IoResult::fail(errno);
    return {};
}

IoResult deleteTreeBelow(const FilePath& tree) {
    if (!tree.confined() || tree.relative().empty()) return IoResult::fail(EINVAL);
    FileSlot slot;
    if (auto r = openSlot(tree, slot); !r) return r.error == ENOENT ? IoResult::ok() : r;
    return removeTreeAt(slot.folder.get(), slot.name);
}

std::optional<std::int64_t> freeSpace(const FilePath& folder) {
    UniqueFd fd(openPath(folder, O_PATH | O_DIRECTORY));
    struct statvfs st {};
    if (!fd.valid() || ::fstatvfs(fd.get(), &st) != 0) return std::nullopt;
    // f_bavail leaves out the blocks reserved for root and counts in units of f_frsize: 1000
    // blocks of 4096 bytes give 4096000.
    return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
}

std::optional<std::int64_t> freeFileSlots(const FilePath& folder) {
    UniqueFd fd(openPath(folder, O_PATH | O_DIRECTORY));
    struct statvfs st {};
    // File systems that make inodes as they go (btrfs) report none at all: no bound.
    if (!fd.valid() || ::fstatvfs(fd.get(), &st) != 0 || st.f_files == 0) return std::nullopt;
    return static_cast<std::int64_t>(st.f_favail);
}

std::optional<FileIdentity> identityOf(const FilePath& path) {
    if (path.empty()) return std::nullopt;
    UniqueFd fd(openPath(path, O_PATH));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return std::nullopt;
    // Inode numbers are unique only within one file system, so the device belongs to the identity.
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileIdentity> folderIdentity(const std::filesystem::path& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<std::vector<std::string>> listFolderRemovingStale(int folder) {
    const auto entries = listFolderAt(folder);
    if (!entries) return std::nullopt;
    const pid_t self = ::getpid();
    std::vector<std::string> names;
    for (const FolderEntry& entry : *entries) {
        const auto writer = writerOfTemporary(entry.name);
        struct stat st {};
        // A name is left out of the list only when all these tests hold and the unlink succeeds; a
        // temporary that could not be deleted is listed like any other entry.
        if (writer && *writer != self && ::fstatat(folder, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            processIsGoneSince(*writer, st.st_mtime) && ::unlinkat(folder, entry.name.c_str(), 0) == 0)
            continue;
        names.push_back(entry.name);
    }
    return names;
}

SlotContent inspectSlot(const FileSlot& slot) {
    SlotContent content;
    struct stat st {};
    // Any failure, not just ENOENT, returns the default content with type 0, which
    // FileReplacement::open takes as a free name.
    if (::fstatat(slot.folder.get(), slot.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return content;
    content.type = st.st_mode & S_IFMT;
    content.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    content.size = static_cast<std::int64_t>(st.st_size);
    // Keeps the permission bits and adds the owner's right to write: 0444 becomes 0644, and 04755
    // becomes 0755 without its setuid bit.
    if (S_ISREG(st.st_mode)) content.replacementMode = (st.st_mode & 0777) | 0200;
    return content;
}

FileReplacement::FileReplacement(const FilePath& target) : target_(target) {}

// With content_ already set, open() skips opening the slot, inspecting it and sweeping the folder,
// so slot must hold a valid folder handle and content must describe that same slot.
FileReplacement::FileReplacement(FileSlot slot, const SlotContent& content)
    : slot_(std::move(slot)), content_(content) {}

// An unnamed file disappears when its descriptor closes; a named one needs the unlink. created_ is
// true only while temporary_ names a file of ours.
FileReplacement::~FileReplacement() {
    fd_.reset();
    if (created_) ::unlinkat(slot_.folder.get(), temporary_.c_str(), 0);
}

IoResult FileReplacement::open() {
    if (!content_) {
        if (auto r = openSlot(target_, slot_); !r) return r;
        content_ = inspectSlot(slot_);
        // The returned list is ignored on purpose: a sweep that fails does not stop the write.
        listFolderRemovingStale(slot_.folder.get());
    }
    if (content_->type == S_IFDIR) return IoResult::fail(EISDIR);
    const int folder = slot_.folder.get();
    // Linking an unnamed file goes through /proc/self/fd; without /proc, or on a file system
    // without O_TMPFILE, the named temporary serves.
    if (content_->type == 0 && procFdAvailable()) {
        fd_ = UniqueFd(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, content_->replacementMode));
        unnamed_ = fd_.valid();
        if (unnamed_) return {};
    }
    temporary_ = temporaryNameFor(slot_.name);
    // O_EXCL refuses a name that already exists, and created_ is set only after success, so the
    // destructor cannot delete a file that this object did not make.
    fd_ = UniqueFd(::openat(folder, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            content_->replacementMode));
    if (!fd_.valid()) return IoResult::fail(errno);
    created_ = true;
    return {};
}

IoResult FileReplacement::write(std::string_view bytes) {
    if (!fd_.valid()) return IoResult::fail(EBADF);
    return writeAll(fd_.get(), bytes);
}

// The data is flushed before any name leads to it, so a crash cannot leave the target's name on
// contents that never reached the disk. After a failure the destructor still clears whatever
// temporary exists.
IoResult FileReplacement::commit(bool flushToDisk) {
    if (!fd_.valid()) return IoResult::fail(EBADF);
    if (flushToDisk && ::fsync(fd_.get()) != 0) return IoResult::fail(errno);
    const int folder = slot_.folder.get();
    if (unnamed_) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        if (::linkat(AT_FDCWD, self.c_str(), folder, slot_.name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return closeWritten();
        // Something took the name since it was looked at: it is replaced like any old file.
        if (errno != EEXIST) return IoResult::fail(errno);
        // linkat never replaces an existing name but renameat does, so the unnamed file first gets
        // a temporary name and then goes the way of a named one.
        temporary_ = temporaryNameFor(slot_.name);
        if (::linkat(AT_FDCWD, self.c_str(), folder, temporary_.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return IoResult::fail(errno);
        created_ = true;
    }
    // Closing comes before the rename because close can still report a write error, and at this
    // point the old file is still in place.
    if (auto r = closeWritten(); !r) return r;
    // renameat replaces a link at the target's place instead of writing through it.
    if (::renameat(folder, temporary_.c_str(), folder, slot_.name.c_str()) != 0) return IoResult::fail(errno);
    created_ = false;
    return {};
}

// The old file gets its second name first, then commit puts the new one over the target. For
// "a.txt" that is: link a.txt to a.txt.korvana-4242-1.tmp, then rename a.txt.korvana-4242-0.tmp to
// a.txt.
IoResult FileReplacement::commitKeepingOld(std::string& keptName) {
    keptName.clear();
    if (!fd_.valid()) return IoResult::fail(EBADF);
    if (::fsync(fd_.get()) != 0) return IoResult::fail(errno);
    const int folder = slot_.folder.get();
    bool movedAside = false;
    if (content_ && content_->type == S_IFREG) {
        keptName = temporaryNameFor(slot_.name);
        // A second name keeps the target whole until the rename; a file system without hard
        // links has the old file step aside just before the new one takes its place.
        if (::linkat(folder, slot_.name.c_str(), folder, keptName.c_str(), 0) != 0) {
            if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return IoResult::fail(errno);
            if (::renameat(folder, slot_.name.c_str(), folder, keptName.c_str()) != 0) return IoResult::fail(errno);
            movedAside = true;
        }
    }
    // The data was flushed above, before the old file was touched, so commit need not do it again.
    IoResult result = commit(false);
    if (!result && !keptName.empty()) {
        // Undoes the first step: a file that stepped aside gets its name back, while a hard link
        // is merely dropped, since the target never lost its own name.
        if (movedAside) ::renameat(folder, keptName.c_str(), folder, slot_.name.c_str());
        else ::unlinkat(folder, keptName.c_str(), 0);
        keptName.clear();
    }
    return result;
}

IoResult FileReplacement::closeWritten() {
    // release() gives up the descriptor first, so the destructor cannot close the number again
    // after another thread has been given it.
    if (::close(fd_.release()) != 0) return IoResult::fail(errno);
    return {};
}

}  // namespace korvana
