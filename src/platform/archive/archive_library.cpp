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
    const auto bind = [library](const char* name, auto& function) { return bindFunction(library, name, function); };
    const bool bound = bind("archive_read_new", a.read_new) &&
                       bind("archive_read_free", a.read_free) &&
                       bind("archive_read_support_format_zip_seekable", a.read_support_format_zip_seekable) &&
                       bind("archive_read_open_fd", a.read_open_fd) &&
                       bind("archive_read_next_header", a.read_next_header) &&
                       bind("archive_read_data_block", a.read_data_block) &&
                       bind("archive_format_name", a.format_name) &&
                       bind("archive_write_new", a.write_new) &&
                       bind("archive_write_free", a.write_free) &&
                       bind("archive_write_set_format_zip", a.write_set_format_zip) &&
                       bind("archive_write_set_bytes_in_last_block", a.write_set_bytes_in_last_block) &&
                       bind("archive_write_open2", a.write_open2) &&
                       bind("archive_write_zip_set_compression_deflate", a.write_zip_set_compression_deflate) &&
                       bind("archive_write_zip_set_compression_store", a.write_zip_set_compression_store) &&
                       bind("archive_write_header", a.write_header) &&
                       bind("archive_write_data", a.write_data) &&
                       bind("archive_write_close", a.write_close) &&
                       bind("archive_entry_new", a.entry_new) &&
                       bind("archive_entry_free", a.entry_free) &&
                       bind("archive_entry_pathname", a.entry_pathname) &&
                       bind("archive_entry_filetype", a.entry_filetype) &&
                       bind("archive_entry_size_is_set", a.entry_size_is_set) &&
                       bind("archive_entry_size", a.entry_size) &&
                       bind("archive_entry_is_data_encrypted", a.entry_is_data_encrypted) &&
                       bind("archive_entry_set_pathname", a.entry_set_pathname) &&
                       bind("archive_entry_set_filetype", a.entry_set_filetype) &&
                       bind("archive_entry_set_perm", a.entry_set_perm) &&
                       bind("archive_entry_set_size", a.entry_set_size) &&
                       bind("archive_entry_set_mtime", a.entry_set_mtime);
    if (!bound) return std::nullopt;
    return a;
}

}  // namespace

const ArchiveLibrary* archiveLibrary() {
    static const std::optional<ArchiveLibrary> archive = loadArchive();
    return archive ? &*archive : nullptr;
}

}  // namespace korvana
