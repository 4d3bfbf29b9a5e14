#pragma once
// Entries of an archive read through libarchive's seekable ZIP reader: every method Debian's
// libarchive unpacks, and the detection of encrypted entries.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/archive/archive_library.h"
#include "platform/archive/zip_reader.h"

namespace korvana {

class LibarchiveZipSource : public ZipSource {
public:
    // fd: an open regular file, left open. nullptr when libarchive cannot open it or cannot be
    // loaded.
    static std::unique_ptr<ZipSource> open(int fd);

    ZipStep next(ZipEntryHeader& header) override;
    // An entry that the directory states empty is read by its CRC-32 alone: with the CRC-32 of
    // nothing (0) it is empty without reading (libarchive fails on the empty data of some methods,
    // LZMA, that other tools accept), with any other it is damaged.
    ZipData read(std::string_view& block) override;

private:
    struct ArchiveFree {
        void operator()(archive* handle) const { archiveLibrary()->read_free(handle); }
    };
    std::unordered_map<std::string, std::uint32_t> emptyCrcs_;  // stored name → CRC-32, of entries stated empty
    std::optional<std::int64_t> stated_;                        // the current entry's size
    std::int64_t unpacked_ = 0;
    std::optional<ZipData> known_;  // the current entry's data, decided without reading
    std::unique_ptr<archive, ArchiveFree> archive_;
};

}  // namespace korvana
