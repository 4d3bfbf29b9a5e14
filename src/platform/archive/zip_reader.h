#pragma once
// platform/archive owns reading, checking, unpacking and writing ZIP archives (zlib, libarchive).
// It never takes an entry's name as a path: every file it places goes through platform/fs.
//
// Reads ZIP archives as the game does: the central directory at the end decides which entries
// there are, in its order, and where their data lies. Stored and deflated entries, what packages
// hold, are read by our own reader (each local header checked against its directory record,
// the data through zlib); an archive with an entry of any other method, or an encrypted one, is
// read through libarchive's seekable ZIP reader, which visits the entries in the order of their
// data. Names come as stored: UTF-8 when the entry says so, else the bytes of the packing tool.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

struct ZipEntryHeader {
    std::string stored;  // the name's bytes; empty when the name could not be read
    bool flaggedUtf8 = false;  // the name is flagged UTF-8 and not yet checked to be (see zipEntryName)
    bool folder = false;
    bool link = false;  // a symbolic link
    std::optional<std::int64_t> size;  // unpacked, when the archive states it
    bool encrypted = false;
    std::string method;     // the compression method, in libarchive's words ("deflation")
    bool readable = false;  // the method is one this reader unpacks
};

enum class ZipStep { Entry, End, Damaged };
enum class ZipData { Block, End, Damaged };

// One way of reading an archive's entries, as ZipReader describes them.
class ZipSource {
public:
    virtual ~ZipSource() = default;
    virtual ZipStep next(ZipEntryHeader& header) = 0;
    virtual ZipData read(std::string_view& block) = 0;
};

class ZipReader {
public:
    // fd: an open regular file, left open; the reader starts at the central directory.
    explicit ZipReader(int fd);

    bool opened() const { return source_ != nullptr; }
    ZipStep next(ZipEntryHeader& header) { return source_ ? source_->next(header) : ZipStep::Damaged; }
    // The next piece of the current entry's data, valid until the next call. Damaged covers data
    // that does not unpack, does not match its CRC-32 or its stated size (all 64 bits of it).
    ZipData read(std::string_view& block) { return source_ ? source_->read(block) : ZipData::Damaged; }

private:
    std::unique_ptr<ZipSource> source_;
};

// The name a user knows a compression method by, from libarchive's words.
std::string compressionMethodName(std::string_view method);

}  // namespace korvana
