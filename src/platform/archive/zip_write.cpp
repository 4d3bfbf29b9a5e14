/*
 * Builds a ZIP archive in a string: libarchive's writer hands its output to a callback that
 * appends it, the members go in one after another in the given order, and closing the writer
 * completes the archive. A failure at any step gives an empty string, so a partial archive never
 * reaches the caller.
 */
#include "platform/archive/zip_write.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "platform/archive/thread_locale.h"

namespace korvana {
namespace {

// 2024-01-01 00:00 UTC, so that equal contents give equal archives.
constexpr time_t kEntryTime = 1704067200;

struct WriterFree {
    void operator()(archive* handle) const { archive_write_free(handle); }
};
struct EntryFree {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

la_ssize_t append(archive*, void* out, const void* bytes, size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
    return static_cast<la_ssize_t>(size);
}

bool addMember(archive* writer, const ZipMember& member) {
    // The writer flags a name as UTF-8 when the thread's character set is.
    const ThreadCharacterSet names(member.utf8Name ? ThreadCharacterSet::Utf8 : ThreadCharacterSet::Bytes);
    // The method is set before the header is written, since libarchive applies it to the entries
    // that follow; each member sets it anew, so none inherits its predecessor's.
    if ((member.compressed ? archive_write_zip_set_compression_deflate(writer)
                           : archive_write_zip_set_compression_store(writer)) != ARCHIVE_OK)
        return false;
    const std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    const bool folder = !member.name.empty() && member.name.back() == '/';
    archive_entry_set_pathname(entry.get(), member.name.c_str());
    archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry.get(), folder ? 0755 : 0644);
    archive_entry_set_size(entry.get(), folder ? 0 : static_cast<la_int64_t>(member.bytes.size()));
    archive_entry_set_mtime(entry.get(), kEntryTime, 0);
    if (archive_write_header(writer, entry.get()) != ARCHIVE_OK) return false;
    return folder || archive_write_data(writer, member.bytes.data(), member.bytes.size()) ==
                         static_cast<la_ssize_t>(member.bytes.size());
}

}  // namespace

std::string zipArchive(const std::vector<ZipMember>& members) {
    // Declared before the writer, so destroyed after it: freeing a writer that is still open can
    // call append once more.
    std::string bytes;
    const std::unique_ptr<archive, WriterFree> writer(archive_write_new());
    // A last block of 1 byte turns off the padding that would otherwise follow the archive's end.
    if (!writer || archive_write_set_format_zip(writer.get()) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(writer.get(), 1) != ARCHIVE_OK ||
        archive_write_open2(writer.get(), &bytes, nullptr, append, nullptr, nullptr) != ARCHIVE_OK)
        return {};
    for (const ZipMember& member : members)
        if (!addMember(writer.get(), member)) return {};
    // The central directory is written only on closing, so the string is incomplete until this
    // succeeds.
    if (archive_write_close(writer.get()) != ARCHIVE_OK) return {};
    return bytes;
}

}  // namespace korvana
