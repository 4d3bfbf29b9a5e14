#pragma once
// libarchive, loaded by the first archive that needs it rather than at the start of every run:
// stored and deflated ZIP entries are read without it, and with it come the libraries of every
// other method and character set (liblzma, zstd, bzip2, libxml2, ICU, nettle, ...) that loading
// and relocating costs each start of the command line and of the window.
#include <archive.h>
#include <archive_entry.h>

namespace korvana {

struct ArchiveLibrary {
    decltype(&archive_read_new) read_new;
    decltype(&archive_read_free) read_free;
    decltype(&archive_read_support_format_zip_seekable) read_support_format_zip_seekable;
    decltype(&archive_read_open_fd) read_open_fd;
    decltype(&archive_read_next_header) read_next_header;
    decltype(&archive_read_data_block) read_data_block;
    decltype(&archive_format_name) format_name;
    decltype(&archive_write_new) write_new;
    decltype(&archive_write_free) write_free;
    decltype(&archive_write_set_format_zip) write_set_format_zip;
    decltype(&archive_write_set_bytes_in_last_block) write_set_bytes_in_last_block;
    decltype(&archive_write_open2) write_open2;
    decltype(&archive_write_zip_set_compression_deflate) write_zip_set_compression_deflate;
    decltype(&archive_write_zip_set_compression_store) write_zip_set_compression_store;
    decltype(&archive_write_header) write_header;
    decltype(&archive_write_data) write_data;
    decltype(&archive_write_close) write_close;
    decltype(&archive_entry_new) entry_new;
    decltype(&archive_entry_free) entry_free;
    decltype(&archive_entry_pathname) entry_pathname;
    decltype(&archive_entry_filetype) entry_filetype;
    decltype(&archive_entry_size_is_set) entry_size_is_set;
    decltype(&archive_entry_size) entry_size;
    decltype(&archive_entry_is_data_encrypted) entry_is_data_encrypted;
    decltype(&archive_entry_set_pathname) entry_set_pathname;
    decltype(&archive_entry_set_filetype) entry_set_filetype;
    decltype(&archive_entry_set_perm) entry_set_perm;
    decltype(&archive_entry_set_size) entry_set_size;
    decltype(&archive_entry_set_mtime) entry_set_mtime;
};

// Loaded once, on first use from any thread; null when the library or one of its functions
// cannot be found.
const ArchiveLibrary* archiveLibrary();

}  // namespace korvana
