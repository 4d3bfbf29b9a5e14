/*
 * Streams members through a libarchive ZIP writer whose output goes to a callback: append()
 * collects it in a string, appendToFile() passes it to a FileReplacement. For each member the
 * compression is set first, then the header is written, then the data. Closing the writer comes
 * last because it emits the central directory, and a file is committed only after that succeeds. A
 * failed member ends the whole archive: zipArchive() then returns an empty string, writeZipFile()
 * the cause.
 */
#include "platform/archive/zip_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/archive/archive_library.h"
#include "platform/archive/thread_locale.h"

namespace korvana {
namespace {

// 2024-01-01 00:00 UTC, so that equal contents give equal archives.
constexpr time_t kEntryTime = 1704067200;

// Every writer is made after the library loaded (newWriter).
const ArchiveLibrary& library() { return *archiveLibrary(); }

struct WriterFree {
    // Freeing a writer that was not closed can still call its write callback, so what out points
    // to must outlive the writer.
    void operator()(archive* handle) const { library().write_free(handle); }
};
struct EntryFree {
    void operator()(archive_entry* entry) const { library().entry_free(entry); }
};
using Writer = std::unique_ptr<archive, WriterFree>;

// A ZIP writer whose bytes go to write(out, ...); null when libarchive is missing or refuses.
Writer newWriter(void* out, archive_write_callback* write) {
    if (!archiveLibrary()) return nullptr;
    Writer writer(library().write_new());
    // The last block is set to 1 byte because libarchive would otherwise pad the output to its
    // block size: 300 bytes would grow to 10240.
    if (!writer || library().write_set_format_zip(writer.get()) != ARCHIVE_OK ||
        library().write_set_bytes_in_last_block(writer.get(), 1) != ARCHIVE_OK ||
        library().write_open2(writer.get(), out, nullptr, write, nullptr, nullptr) != ARCHIVE_OK)
        return nullptr;
    return writer;
}

la_ssize_t append(archive*, void* out, const void* bytes, size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
    return static_cast<la_ssize_t>(size);
}

// The setting applies to headers written later and stays until changed, so it is made again for
// each member.
bool setCompression(archive* writer, bool compressed) {
    return (compressed ? library().write_zip_set_compression_deflate(writer)
                       : library().write_zip_set_compression_store(writer)) == ARCHIVE_OK;
}

// A trailing slash in the name makes the entry a folder, whose size is written as 0 whatever was
// passed.
bool writeHeader(archive* writer, const std::string& name, std::int64_t size) {
    const ArchiveLibrary& a = library();
    const std::unique_ptr<archive_entry, EntryFree> entry(a.entry_new());
    if (!entry) return false;
    const bool folder = !name.empty() && name.back() == '/';
    a.entry_set_pathname(entry.get(), name.c_str());
    a.entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
    a.entry_set_perm(entry.get(), folder ? 0755 : 0644);
    a.entry_set_size(entry.get(), folder ? 0 : static_cast<la_int64_t>(size));
    a.entry_set_mtime(entry.get(), kEntryTime, 0);
    return a.write_header(writer, entry.get()) == ARCHIVE_OK;
}

bool addMember(archive* writer, const ZipMember& member) {
    // The writer flags a name as UTF-8 when the thread's character set is.
    const ThreadCharacterSet names(member.utf8Name ? ThreadCharacterSet::Utf8 : ThreadCharacterSet::Bytes);
    if (!setCompression(writer, member.compressed) ||
        !writeHeader(writer, member.name, static_cast<std::int64_t>(member.bytes.size())))
        return false;
    const bool folder = !member.name.empty() && member.name.back() == '/';
    // A folder has no data to write. For a file, a short count fails just like libarchive's
    // negative error codes.
    return folder || library().write_data(writer, member.bytes.data(), member.bytes.size()) ==
                         static_cast<la_ssize_t>(member.bytes.size());
}

// Where the archive's bytes go while a file is written, and the first failure on the way.
struct FileSink {
    FileReplacement& file;
    // Stays successful until a write to the file fails; writerFailure() relies on this to tell
    // that cause from libarchive's own, reported as EIO.
    IoResult failure;
};

// The cause of a failed libarchive call: the file's write when that failed, else libarchive's own.
IoResult writerFailure(const FileSink& sink) { return sink.failure ? IoResult::fail(EIO) : sink.failure; }

la_ssize_t appendToFile(archive*, void* out, const void* bytes, size_t size) {
    auto& sink = *static_cast<FileSink*>(out);
    if (auto r = sink.file.write({static_cast<const char*>(bytes), size}); !r) {
        // libarchive sees only the -1, so the cause is kept here.
        sink.failure = r;
        return -1;
    }
    return static_cast<la_ssize_t>(size);
}

// One member's bytes from its file, exactly the size it had when its header was written.
IoResult addFileMember(archive* writer, const ZipFileMember& member, FileSink& sink) {
    IoResult opened;
    const UniqueFd source = openRegularFile(member.source, &opened);
    if (!source.valid()) return opened;
    struct stat st {};
    if (::fstat(source.get(), &st) != 0) return IoResult::fail(errno);
    const ThreadCharacterSet names(ThreadCharacterSet::Utf8);
    if (!setCompression(writer, false) || !writeHeader(writer, member.name, st.st_size))
        return writerFailure(sink);
    std::string buffer(std::size_t{1} << 20, '\0');
    // Counts down from the size in the header: 2.5 MiB takes reads of 1, 1 and 0.5 MiB when none
    // comes short, and bytes appended to the file meanwhile are left out.
    std::int64_t left = st.st_size;
    while (left > 0) {
        const ssize_t n = ::read(source.get(), buffer.data(), static_cast<size_t>(std::min<std::int64_t>(left, buffer.size())));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return IoResult::fail(errno);
        // The file ended before the size already written in the header, so the entry cannot be
        // completed.
        if (n == 0) return IoResult::fail(kSourceShrank);
        if (library().write_data(writer, buffer.data(), static_cast<size_t>(n)) != n)
            return writerFailure(sink);
        left -= n;
    }
    return IoResult::ok();
}

}  // namespace

IoResult writeZipFile(const FilePath& target, const std::vector<ZipFileMember>& members) {
    FileReplacement file(target);
    if (auto r = file.open(); !r) return r;
    FileSink sink{file, {}};
    // Declared last, so that an early return destroys it before the sink and file its callback
    // uses.
    const Writer writer = newWriter(&sink, appendToFile);
    if (!writer) return IoResult::fail(EIO);
    for (const ZipFileMember& member : members)
        if (auto r = addFileMember(writer.get(), member, sink); !r) return r;
    if (library().write_close(writer.get()) != ARCHIVE_OK) return writerFailure(sink);
    return file.commit(true);
}

std::string zipArchive(const std::vector<ZipMember>& members) {
    std::string bytes;
    const Writer writer = newWriter(&bytes, append);
    // An empty result also covers a libarchive that could not be loaded or set up.
    if (!writer) return {};
    for (const ZipMember& member : members)
        if (!addMember(writer.get(), member)) return {};
    if (library().write_close(writer.get()) != ARCHIVE_OK) return {};
    return bytes;
}

}  // namespace korvana
