#include "platform/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/beneath.h"

namespace korvana {
namespace {

constexpr std::size_t kWindowSize = 256 << 10;

struct Window {
    std::vector<char> bytes;
    std::uint64_t start = 0;
    std::size_t size = 0;
    std::uint64_t lastUse = 0;
    bool holds(std::uint64_t at) const { return at >= start && at < start + size; }
};

struct WindowedFile {
    UniqueFd fd;
    std::uint64_t length = 0;
    std::uint64_t position = 0;
    Window windows[2];
    std::uint64_t clock = 0;
    bool failed = false;

    // Reads at position straight into out; the count read, 0 at the end, -1 on an error.
    ssize_t readAt(char* out, std::size_t size, std::uint64_t at) {
        while (true) {
            const ssize_t n = ::pread(fd.get(), out, size, static_cast<off_t>(at));
            if (n >= 0 || errno != EINTR) return n;
        }
    }

    // The window that holds position, filled from there when neither does; null at the end.
    Window* windowAt(std::uint64_t at) {
        for (Window& window : windows)
            if (window.holds(at)) return &window;
        Window& older = windows[0].lastUse <= windows[1].lastUse ? windows[0] : windows[1];
        older.bytes.resize(kWindowSize);
        const ssize_t n = readAt(older.bytes.data(), older.bytes.size(), at);
        older.start = at;
        older.size = n > 0 ? static_cast<std::size_t>(n) : 0;
        if (n < 0) failed = true;
        return n > 0 ? &older : nullptr;
    }

    std::size_t read(char* out, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            // A read as large as a window gains nothing from passing through one.
            if (size - done >= kWindowSize) {
                const ssize_t n = readAt(out + done, size - done, position);
                if (n < 0) failed = true;
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
                position += static_cast<std::uint64_t>(n);
                continue;
            }
            Window* window = windowAt(position);
            if (!window) break;
            window->lastUse = ++clock;
            const std::size_t offset = static_cast<std::size_t>(position - window->start);
            const std::size_t count = std::min(size - done, window->size - offset);
            std::memcpy(out + done, window->bytes.data() + offset, count);
            done += count;
            position += count;
        }
        return done;
    }
};

WindowedFile* file(voidpf stream) { return static_cast<WindowedFile*>(stream); }

voidpf openFile(voidpf, const void* path, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    auto opened = std::make_unique<WindowedFile>();
    opened->fd = UniqueFd(::open(static_cast<const char*>(path), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!opened->fd.valid() || ::fstat(opened->fd.get(), &st) != 0) return nullptr;
    opened->length = static_cast<std::uint64_t>(st.st_size);
    return opened.release();
}

uLong readFile(voidpf, voidpf stream, void* buffer, uLong size) {
    return file(stream)->read(static_cast<char*>(buffer), size);
}

uLong writeFile(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T tellFile(voidpf, voidpf stream) { return file(stream)->position; }

long seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    WindowedFile* f = file(stream);
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: f->position = offset; return 0;
        case ZLIB_FILEFUNC_SEEK_CUR: f->position += offset; return 0;
        case ZLIB_FILEFUNC_SEEK_END: f->position = f->length + offset; return 0;
        default: return -1;
    }
}

int closeFile(voidpf, voidpf stream) {
    std::unique_ptr<WindowedFile> closed(file(stream));
    return 0;
}

int errorOf(voidpf, voidpf stream) { return file(stream)->failed ? 1 : 0; }

}  // namespace

ZipHandle openZipForReading(const std::filesystem::path& archive) {
    zlib_filefunc64_def layer{openFile, readFile, writeFile, tellFile, seekFile, closeFile, errorOf, nullptr};
    return ZipHandle(unzOpen2_64(archive.c_str(), &layer));
}

}  // namespace korvana
