/*
 * Gives minizip a set of read-only file callbacks over one descriptor. Seeking just changes a
 * stored position; the next read looks for a window covering it and refills one if neither does.
 * The open callback hands a heap object to minizip as its stream, the other callbacks cast it
 * back, and the close callback frees it.
 */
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
    bool holds(std::uint64_t at) const { return at >= start && at < start + size; }
    // Measured from the window's end, so the place where sequential reading continues has distance
    // 0.
    std::uint64_t distanceTo(std::uint64_t at) const { return at > start + size ? at - start - size : start + size - at; }
};

struct WindowedFile {
    UniqueFd fd;
    std::uint64_t length = 0;
    std::uint64_t position = 0;
    Window windows[2];
    bool failed = false;

    // The window that holds at. When neither does, the one whose end lies nearer is filled from
    // there: reading on past a window's end moves that window and leaves the other in place.
    // Null at the end of the file or on an error.
    Window* windowAt(std::uint64_t at) {
        for (Window& window : windows)
            if (window.holds(at)) return &window;
        // Example: after a first read near the end of a 10 MiB file has filled window 0, a read at
        // 0 is nearly 10 MiB from that window's end but 0 from the empty window 1, so window 1 is
        // filled.
        Window& moved = windows[0].distanceTo(at) <= windows[1].distanceTo(at) ? windows[0] : windows[1];
        moved.bytes.resize(kWindowSize);
        ssize_t n = 0;
        do {
            n = ::pread(fd.get(), moved.bytes.data(), moved.bytes.size(), static_cast<off_t>(at));
        } while (n < 0 && errno == EINTR);
        moved.start = at;
        // A short read is kept at its real length, and a failed one leaves an empty window, so old
        // bytes are not served for the new place.
        moved.size = n > 0 ? static_cast<std::size_t>(n) : 0;
        if (n < 0) failed = true;
        return n > 0 ? &moved : nullptr;
    }

    // minizip asks for at most 16 KiB at a time, so every read goes through a window.
    std::size_t read(char* out, std::size_t size) {
        std::size_t done = 0;
        // A request may cross a window's end: 10 bytes at 262,140 with a full window from 0 take 4
        // bytes, then 6 after a refill at 262,144.
        while (done < size) {
            Window* window = windowAt(position);
            if (!window) break;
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
    // Ownership passes to minizip here; on the earlier returns the unique_ptr still frees the
    // object.
    return opened.release();
}

uLong readFile(voidpf, voidpf stream, void* buffer, uLong size) {
    return file(stream)->read(static_cast<char*>(buffer), size);
}

uLong writeFile(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T tellFile(voidpf, voidpf stream) { return file(stream)->position; }

// Positions are unsigned, so a negative offset wraps round to the right place. One past the end is
// accepted, and the next read there returns 0 bytes.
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

// A short count alone looks the same at the end of the file and after a failed read; this flag
// tells them apart, and nothing resets it.
int errorOf(voidpf, voidpf stream) { return file(stream)->failed ? 1 : 0; }

}  // namespace

ZipHandle openZipForReading(const std::filesystem::path& archive) {
    zlib_filefunc64_def layer{openFile, readFile, writeFile, tellFile, seekFile, closeFile, errorOf, nullptr};
    return ZipHandle(unzOpen2_64(archive.c_str(), &layer));
}

}  // namespace korvana
