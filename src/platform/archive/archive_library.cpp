#include "platform/archive/archive_library.h"

#include <optional>

#include "platform/desktop/loaded_library.h"

namespace korvana {
namespace {

constexpr const char* kArchiveLibraryName = "libarchive.so.13";

std::optional<ArchiveLibrary> loadArchive() {
    // Never closed: the readers it hands out may live as long as the process.
    void* library = dlopen(kArchiveLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::nullopt;
    ArchiveLibrary a{};
    const bool bound =
        bindFunction(library, "archive_read_new", a.read_new) && bindFunction(library, "archive_read_free", a.read_free) &&
        bindFunction(library, "archive_read_support_format_zip_seekable", a.read_support_format_zip_seekable) &&
        bindFunction(library, "archive_read_open_fd", a.read_open_fd) &&
        bindFunction(library, "archive_read_next_header", a.read_next_header) &&
        bindFunction(library, "archive_read_data_block", a.read_data_block) &&
        bindFunction(library, "archive_format_name", a.format_name) && bindFunction(library, "archive_write_new", a.write_new) &&
        bindFunction(library, "archive_write_free", a.write_free) &&
        bindFunction(library, "archive_write_set_format_zip", a.write_set_format_zip) &&
        bindFunction(library, "archive_write_set_bytes_in_last_block", a.write_set_bytes_in_last_block) &&
        bindFunction(library, "archive_write_open2", a.write_open2) &&
        bindFunction(library, "archive_write_zip_set_compression_deflate", a.write_zip_set_compression_deflate) &&
        bindFunction(library, "archive_write_zip_set_compression_store", a.write_zip_set_compression_store) &&
        bindFunction(library, "archive_write_header", a.write_header) && bindFunction(library, "archive_write_data", a.write_data) &&
        bindFunction(library, "archive_write_close", a.write_close) && bindFunction(library, "archive_entry_new", a.entry_new) &&
        bindFunction(library, "archive_entry_free", a.entry_free) &&
        bindFunction(library, "archive_entry_pathname", a.entry_pathname) &&
        bindFunction(library, "archive_entry_filetype", a.entry_filetype) &&
        bindFunction(library, "archive_entry_size_is_set", a.entry_size_is_set) &&
        bindFunction(library, "archive_entry_size", a.entry_size) &&
        bindFunction(library, "archive_entry_is_data_encrypted", a.entry_is_data_encrypted) &&
        bindFunction(library, "archive_entry_set_pathname", a.entry_set_pathname) &&
        bindFunction(library, "archive_entry_set_filetype", a.entry_set_filetype) &&
        bindFunction(library, "archive_entry_set_perm", a.entry_set_perm) &&
        bindFunction(library, "archive_entry_set_size", a.entry_set_size) &&
        bindFunction(library, "archive_entry_set_mtime", a.entry_set_mtime);
    if (!bound) return std::nullopt;
    return a;
}

}  // namespace

const ArchiveLibrary* archiveLibrary() {
    static const std::optional<ArchiveLibrary> archive = loadArchive();
    return archive ? &*archive : nullptr;
}

}  // namespace korvana
