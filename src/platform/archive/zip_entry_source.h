#pragma once
// Our own reader of stored and deflated entries, the methods packages use: the central
// directory read record by record, each entry's local header checked against its record (the
// same name, the same method, inside the archive) and its data unpacked through zlib, its CRC-32
// and its full 64-bit size checked. No record of an entry is kept beyond the current one, so a
// package of a million entries costs what one entry does.
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/archive/zip_directory.h"
#include "platform/archive/zip_reader.h"

namespace korvana {

class ZipEntrySource : public ZipSource {
public:
    // nullptr when the archive has no sound directory, or holds an entry of another method or an
    // encrypted one: libarchive reads those.
    static std::unique_ptr<ZipSource> open(int fd);

    explicit ZipEntrySource(int fd);
    ~ZipEntrySource() override;
    ZipEntrySource(const ZipEntrySource&) = delete;
    ZipEntrySource& operator=(const ZipEntrySource&) = delete;

    ZipStep next(ZipEntryHeader& header) override;
    // An entry whose local header disagrees with its record is damaged; a folder has no data. An
    // entry that the directory states empty is read by its CRC-32 alone, as the libarchive reader
    // does: with the CRC-32 of nothing (0) it is empty, with any other it is damaged.
    ZipData read(std::string_view& block) override;

private:
    bool view(std::uint64_t offset, std::size_t length, std::size_t readAhead, std::string_view& bytes);
    bool startEntry(ZipEntryHeader& header);
    bool startStream();
    ZipData readStored(std::string_view& block);
    ZipData readDeflated(std::string_view& block);
    ZipData produced(std::string_view bytes, std::string_view& block);
    ZipData finish() const;

    int fd_;
    ZipDirectoryReader directory_;
    ZipDirectoryRecord record_;
    bool inEntry_ = false;      // an entry is current
    bool headerSound_ = false;  // its local header agrees with its record

    // The archive's bytes from windowAt_ on, read ahead so that small entries cost no read each.
    std::vector<char> window_;
    std::uint64_t windowAt_ = 0;
    std::size_t windowSize_ = 0;

    std::uint64_t dataAt_ = 0;      // where the current entry's unread packed bytes start
    std::uint64_t packedLeft_ = 0;  // how many of them are left
    std::int64_t unpacked_ = 0;
    std::uint32_t crc_ = 0;
    bool streamEnded_ = false;
    z_stream stream_{};
    bool streamReady_ = false;
    std::vector<char> unpackedBlock_;
};

}  // namespace korvana
