#include "platform/archive/zip_entry_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/archive/zip_format.h"

namespace korvana {
namespace {

// The read-ahead window: one read brings the headers and data of many small entries, or one
// block of a large one.
constexpr std::size_t kWindow = 256 << 10;
// A local header is looked at with this much after it: enough for its name and extra field,
// little enough that looking at the headers alone does not read the data between them.
constexpr std::size_t kHeaderReadAhead = 4 << 10;
// Deflated data is handed to zlib in pieces of this size, and unpacked into blocks of this one.
constexpr std::size_t kPackedPiece = 64 << 10;
constexpr std::size_t kUnpackedBlock = 256 << 10;

bool readsItself(const ZipDirectoryRecord& record) {
    if (record.encrypted) return false;
    return record.folder || record.method == zip::kStored || record.method == zip::kDeflated;
}

}  // namespace

std::unique_ptr<ZipSource> ZipEntrySource::open(int fd) {
    ZipDirectoryReader directory(fd);
    ZipDirectoryRecord record;
    for (;;) {
        switch (directory.next(record)) {
            case ZipDirectoryReader::Step::Record:
                if (!readsItself(record)) return nullptr;
                break;
            case ZipDirectoryReader::Step::End: return std::make_unique<ZipEntrySource>(fd);
            case ZipDirectoryReader::Step::Damaged: return nullptr;
        }
    }
}

ZipEntrySource::ZipEntrySource(int fd) : fd_(fd), directory_(fd), window_(kWindow) {}

ZipEntrySource::~ZipEntrySource() {
    if (streamReady_) inflateEnd(&stream_);
}

// The archive's bytes [offset, offset + length), length at most kWindow, read with readAhead
// more where the window does not hold them. false when they reach past the entries' end (the
// directory's start) or cannot be read.
bool ZipEntrySource::view(std::uint64_t offset, std::size_t length, std::size_t readAhead, std::string_view& bytes) {
    const std::uint64_t end = directory_.start();
    if (offset > end || length > end - offset) return false;
    if (offset < windowAt_ || offset + length > windowAt_ + windowSize_) {
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(std::clamp(readAhead, length, kWindow), end - offset));
        std::size_t done = 0;
        while (done < wanted) {
            const ssize_t n = ::pread(fd_, window_.data() + done, wanted - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        windowAt_ = offset;
        windowSize_ = done;
        if (done < length) return false;
    }
    bytes = std::string_view(window_.data() + (offset - windowAt_), length);
    return true;
}

ZipStep ZipEntrySource::next(ZipEntryHeader& header) {
    inEntry_ = false;
    switch (directory_.next(record_)) {
        case ZipDirectoryReader::Step::Record: break;
        case ZipDirectoryReader::Step::End: return ZipStep::End;
        case ZipDirectoryReader::Step::Damaged: return ZipStep::Damaged;
    }
    header.stored.assign(record_.stored);
    header.flaggedUtf8 = record_.flaggedUtf8;
    header.folder = record_.folder;
    header.link = record_.link;
    header.size = record_.size;
    header.method = record_.method == zip::kStored ? "uncompressed" : "deflation";
    header.readable = true;
    header.encrypted = false;
    inEntry_ = true;
    // A local header that is not the record's makes the entry damaged, found where its data is
    // read, under the name the directory gives it.
    headerSound_ = startEntry(header);
    return ZipStep::Entry;
}

// Checks the entry's local header against its record and prepares to read its data.
bool ZipEntrySource::startEntry(ZipEntryHeader& header) {
    std::string_view local;
    if (!view(record_.localHeader, zip::kLocalHeader, kHeaderReadAhead, local) || !local.starts_with("PK\x03\x04"))
        return false;
    const std::uint16_t flags = zip::u16(local, 6), method = zip::u16(local, 8);
    const std::size_t nameLength = zip::u16(local, 26), extraLength = zip::u16(local, 28);
    header.encrypted = flags & (zip::kEncryptedFlag | zip::kStrongEncryptionFlag);
    // Another name would write another file than the directory lists, another method unpack
    // other bytes.
    std::string_view name;
    if (method != record_.method ||
        !view(record_.localHeader + zip::kLocalHeader, nameLength, kHeaderReadAhead, name) || name != record_.stored)
        return false;
    dataAt_ = record_.localHeader + zip::kLocalHeader + nameLength + extraLength;
    packedLeft_ = record_.packed;
    // The data lies before the directory, whole: an archive cut short or a forged size ends here.
    if (dataAt_ > directory_.start() || packedLeft_ > directory_.start() - dataAt_) return false;
    unpacked_ = 0;
    crc_ = 0;
    streamEnded_ = false;
    return header.folder || record_.method != zip::kDeflated || startStream();
}

// One stream serves every entry: made once, reset for each. Raw deflate, as ZIP stores it: no
// zlib header.
bool ZipEntrySource::startStream() {
    if (!streamReady_) {
        if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return false;
        streamReady_ = true;
    } else if (inflateReset(&stream_) != Z_OK) {
        return false;
    }
    stream_.avail_in = 0;
    return true;
}

ZipData ZipEntrySource::read(std::string_view& block) {
    if (!inEntry_) return ZipData::End;
    if (!headerSound_) return ZipData::Damaged;
    if (record_.folder) return ZipData::End;
    if (record_.size == 0) return record_.crc == 0 ? ZipData::End : ZipData::Damaged;
    return record_.method == zip::kStored ? readStored(block) : readDeflated(block);
}

ZipData ZipEntrySource::readStored(std::string_view& block) {
    // Stored bytes are as many as the unpacked size says, or the entry is damaged.
    if (record_.packed != static_cast<std::uint64_t>(record_.size)) return ZipData::Damaged;
    if (packedLeft_ == 0) return finish();
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(packedLeft_, kWindow));
    std::string_view bytes;
    if (!view(dataAt_, length, kWindow, bytes)) return ZipData::Damaged;
    dataAt_ += length;
    packedLeft_ -= length;
    return produced(bytes, block);
}

ZipData ZipEntrySource::readDeflated(std::string_view& block) {
    if (streamEnded_) return finish();
    unpackedBlock_.resize(kUnpackedBlock);
    stream_.next_out = reinterpret_cast<Bytef*>(unpackedBlock_.data());
    stream_.avail_out = static_cast<uInt>(unpackedBlock_.size());
    for (;;) {
        if (stream_.avail_in == 0 && packedLeft_ > 0) {
            const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(packedLeft_, kPackedPiece));
            std::string_view packed;
            if (!view(dataAt_, length, kWindow, packed)) return ZipData::Damaged;
            dataAt_ += length;
            packedLeft_ -= length;
            stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
            stream_.avail_in = static_cast<uInt>(length);
        }
        const int status = inflate(&stream_, Z_NO_FLUSH);
        const std::size_t made = unpackedBlock_.size() - stream_.avail_out;
        if (status == Z_STREAM_END) {
            streamEnded_ = true;
            // The stream ends where the packed data does, or the sizes lie.
            if (stream_.avail_in != 0 || packedLeft_ != 0) return ZipData::Damaged;
            if (made == 0) return finish();
        } else if (status != Z_OK) {
            // Z_BUF_ERROR here is packed data that ended before its stream: cut short.
            return ZipData::Damaged;
        }
        if (made > 0) return produced(std::string_view(unpackedBlock_.data(), made), block);
    }
}

// Hands out bytes unpacked, stopping an entry that outgrows its stated size before it does.
ZipData ZipEntrySource::produced(std::string_view bytes, std::string_view& block) {
    unpacked_ += static_cast<std::int64_t>(bytes.size());
    if (unpacked_ > record_.size) return ZipData::Damaged;
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    crc_ = static_cast<std::uint32_t>(crc32(crc_, data, static_cast<uInt>(bytes.size())));
    block = bytes;
    return ZipData::Block;
}

ZipData ZipEntrySource::finish() const {
    return unpacked_ == record_.size && crc_ == record_.crc ? ZipData::End : ZipData::Damaged;
}

}  // namespace korvana
