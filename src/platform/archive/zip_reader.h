#pragma once
// platform/archive owns reading, checking, unpacking and writing ZIP archives (libarchive).
// It never takes an entry's name as a path: every file it places goes through platform/fs.
//
// Reads ZIP archives through libarchive's seekable ZIP reader: the central directory at the
// end decides which entries there are and where their data lies, as it does for the game.
// Names come as stored: UTF-8 when the entry says so, else the bytes of the packing tool.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct archive;

namespace korvana {

struct ZipEntryHeader {
    std::string stored;  // the name's bytes; empty when the name could not be read
    bool folder = false;
    bool link = false;  // a symbolic link
    std::optional<std::int64_t> size;  // unpacked, when the archive states it
    bool encrypted = false;
    std::string method;     // the compression method, in libarchive's words ("deflation")
    bool readable = false;  // the method is one this reader unpacks
};

enum class ZipStep { Entry, End, Damaged };
enum class ZipData { Block, End, Damaged };

class ZipReader {
public:
    // fd: an open regular file, left open; the reader starts at the central directory.
    explicit ZipReader(int fd);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool opened() const { return opened_; }
    ZipStep next(ZipEntryHeader& header);
    // The next piece of the current entry's data. Damaged covers data that does not unpack,
    // does not match its CRC-32 or its stated size (all 64 bits of it). An entry that the
    // directory states empty is read by its CRC-32 alone: with the CRC-32 of nothing (0) it is
    // empty without reading (libarchive fails on the empty data of some methods, LZMA, that
    // other tools accept), with any other it is damaged.
    ZipData read(std::string_view& block);

private:
    std::unordered_map<std::string, std::uint32_t> emptyCrcs_;  // stored name → CRC-32, of entries stated empty
    std::optional<std::int64_t> stated_;                        // the current entry's size
    std::int64_t unpacked_ = 0;
    std::optional<ZipData> known_;  // the current entry's data, decided without reading
    struct ArchiveFree {
        void operator()(archive* handle) const;
    };
    std::unique_ptr<archive, ArchiveFree> archive_;
    bool opened_ = false;
};

// The name a user knows a compression method by, from libarchive's words.
std::string compressionMethodName(std::string_view method);

}  // namespace korvana
