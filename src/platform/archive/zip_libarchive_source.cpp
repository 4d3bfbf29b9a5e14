#include "platform/archive/zip_libarchive_source.h"

#include <array>
#include <string_view>

#include "platform/archive/thread_locale.h"
#include "platform/archive/zip_directory.h"
#include "platform/archive/zip_name.h"

namespace korvana {
namespace {

// libarchive reads blocks of this size between seeks.
constexpr std::size_t kReadBlock = 128 << 10;

// What libarchive's ZIP reader unpacks in Debian's build (zlib, bzip2, liblzma, zstd; PPMd is
// its own). The tests extract each of them.
constexpr std::array<std::string_view, 7> kReadableMethods = {"uncompressed", "deflation", "bzip", "lzma",
                                                              "xz",           "zstd",      "ppmd-1"};

// libarchive names an entry's format "ZIP 2.0 (deflation)": the method stands in brackets.
std::string methodOf(const char* formatName) {
    const std::string_view name = formatName ? formatName : "";
    const auto open = name.rfind('(');
    const auto close = name.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
    return std::string(name.substr(open + 1, close - open - 1));
}

bool isReadable(std::string_view method) {
    for (std::string_view readable : kReadableMethods)
        if (method == readable) return true;
    return false;
}

}  // namespace

std::unique_ptr<ZipSource> LibarchiveZipSource::open(int fd) {
    const ArchiveLibrary* library = archiveLibrary();
    if (!library) return nullptr;
    auto source = std::make_unique<LibarchiveZipSource>();
    source->archive_.reset(library->read_new());
    archive* handle = source->archive_.get();
    if (!handle || library->read_support_format_zip_seekable(handle) != ARCHIVE_OK) return nullptr;
    // Only the entries stated empty are kept, and only those the directory reader names.
    const bool sound = forEachZipDirectoryRecord(fd, [](std::size_t) {}, [&](const ZipDirectoryRecord& record) {
        if (record.size == 0 && zipEntryName(record.stored, record.flaggedUtf8))
            source->emptyCrcs_.emplace(record.stored, record.crc);
    });
    if (!sound) source->emptyCrcs_.clear();
    if (library->read_open_fd(handle, fd, kReadBlock) != ARCHIVE_OK) return nullptr;
    return source;
}

ZipStep LibarchiveZipSource::next(ZipEntryHeader& header) {
    const ThreadCharacterSet names(ThreadCharacterSet::Utf8);
    const ArchiveLibrary& library = *archiveLibrary();  // loaded by open()
    archive_entry* entry = nullptr;
    const int status = library.read_next_header(archive_.get(), &entry);
    if (status == ARCHIVE_EOF) return ZipStep::End;
    // A warning is a name that could not be converted: the entry itself is there.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return ZipStep::Damaged;
    const char* name = library.entry_pathname(entry);
    header.stored = name ? name : "";
    // libarchive has applied the UTF-8 flag already: a flagged name that is not UTF-8 comes empty.
    header.flaggedUtf8 = false;
    header.folder = library.entry_filetype(entry) == AE_IFDIR;
    header.link = library.entry_filetype(entry) == AE_IFLNK;
    header.size = library.entry_size_is_set(entry) ? std::optional(library.entry_size(entry)) : std::nullopt;
    stated_ = header.size;
    unpacked_ = 0;
    known_.reset();
    if (const auto empty = emptyCrcs_.find(header.stored); header.size == 0 && empty != emptyCrcs_.end())
        known_ = empty->second == 0 ? ZipData::End : ZipData::Damaged;
    header.encrypted = library.entry_is_data_encrypted(entry) != 0;
    header.method = methodOf(library.format_name(archive_.get()));
    header.readable = isReadable(header.method);
    return ZipStep::Entry;
}

ZipData LibarchiveZipSource::read(std::string_view& block) {
    if (known_) return *known_;
    const void* data = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int status = archiveLibrary()->read_data_block(archive_.get(), &data, &size, &offset);
    // libarchive compares only the low 32 bits of the size: a size off by 4 GiB passes there.
    if (status == ARCHIVE_EOF) return stated_ && unpacked_ != *stated_ ? ZipData::Damaged : ZipData::End;
    // The end of an entry is checked with its last block: a wrong CRC-32 or size is a warning.
    if (status != ARCHIVE_OK) return ZipData::Damaged;
    // A bomb that states a small size is stopped where it outgrows it.
    unpacked_ += static_cast<std::int64_t>(size);
    if (stated_ && unpacked_ > *stated_) return ZipData::Damaged;
    block = std::string_view(static_cast<const char*>(data), size);
    return ZipData::Block;
}

}  // namespace korvana
