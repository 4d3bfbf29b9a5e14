#include "platform/archive/zip_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/archive/zip_name.h"
#include "platform/fs/files.h"

namespace korvana {
namespace {

constexpr std::size_t kEndRecord = 22;           // the end of central directory record
constexpr std::size_t kLongestComment = 0xFFFF;  // an archive comment after it
constexpr std::size_t kZip64EndRecord = 56;
constexpr std::size_t kZip64Locator = 20;
constexpr std::size_t kEntryHeader = 46;
constexpr std::uint16_t kUtf8NameFlag = 1 << 11;
constexpr std::size_t kLocalHeader = 30;
constexpr std::uint16_t kDataDescriptorFlag = 1 << 3;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
// A directory larger than this is no beautification package.
constexpr std::uint64_t kLargestDirectory = std::uint64_t{1} << 30;

std::uint16_t u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}
std::uint32_t u32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(u16(bytes, at)) | static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}
std::uint64_t u64(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint64_t>(u32(bytes, at)) | static_cast<std::uint64_t>(u32(bytes, at + 4)) << 32;
}

std::optional<std::string> readAt(int fd, std::uint64_t offset, std::uint64_t size) {
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

std::optional<std::uint64_t> sizeOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// Where the data descriptor of an entry whose data starts at dataAt ends: the first descriptor
// signature whose packed size (32 or 64 bits) is the distance from dataAt to it.
std::optional<std::uint64_t> descriptorEnd(int fd, std::uint64_t dataAt, std::uint64_t fileSize) {
    constexpr std::size_t kChunk = 1 << 20, kDescriptor64 = 24;
    for (std::uint64_t from = dataAt; from < fileSize; from += kChunk) {
        const std::uint64_t length = std::min<std::uint64_t>(kChunk + kDescriptor64, fileSize - from);
        const auto chunk = readAt(fd, from, length);
        if (!chunk) return std::nullopt;
        for (std::size_t at = chunk->find("PK\x07\x08"); at != std::string::npos && at < kChunk;
             at = chunk->find("PK\x07\x08", at + 1)) {
            const std::uint64_t distance = from + at - dataAt;
            if (at + 16 <= chunk->size() && u32(*chunk, at + 8) == distance) return from + at + 16;
            if (at + kDescriptor64 <= chunk->size() && u64(*chunk, at + 8) == distance) return from + at + kDescriptor64;
        }
    }
    return std::nullopt;
}

// Where the directory ends (its end record, or the ZIP64 one), how long it is and how many
// entries it states.
struct DirectoryPlace {
    std::uint64_t end = 0;
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
};

std::optional<DirectoryPlace> findDirectory(int fd, std::uint64_t fileSize) {
    const std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, kEndRecord + kLongestComment);
    const auto tail = readAt(fd, fileSize - tailSize, tailSize);
    if (!tail || tail->size() < kEndRecord) return std::nullopt;
    for (std::size_t at = tail->size() - kEndRecord + 1; at-- > 0;) {
        if (std::memcmp(tail->data() + at, "PK\x05\x06", 4) != 0) continue;
        if (at + kEndRecord + u16(*tail, at + 20) > tail->size()) continue;  // a signature inside the comment
        const std::uint64_t endAt = fileSize - tailSize + at;
        const bool zip64 = u16(*tail, at + 10) == 0xFFFF || u32(*tail, at + 12) == 0xFFFFFFFF ||
                           u32(*tail, at + 16) == 0xFFFFFFFF;
        if (!zip64) return DirectoryPlace{endAt, u32(*tail, at + 12), u16(*tail, at + 10)};
        if (endAt < kZip64Locator + kZip64EndRecord) return std::nullopt;
        const auto locator = readAt(fd, endAt - kZip64Locator, kZip64Locator);
        if (!locator || std::memcmp(locator->data(), "PK\x06\x07", 4) != 0) return std::nullopt;
        // The stated place counts from the archive's start; a prefix moves the record back.
        for (const std::uint64_t recordAt : {u64(*locator, 8), endAt - kZip64Locator - kZip64EndRecord}) {
            if (recordAt > fileSize - kZip64EndRecord) continue;
            const auto record = readAt(fd, recordAt, kZip64EndRecord);
            if (record && std::memcmp(record->data(), "PK\x06\x06", 4) == 0) 
                return DirectoryPlace{recordAt, u64(*record, 40), u64(*record, 32)};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The size at index (0: unpacked, 1: packed) in the ZIP64 extra field, where both come first.
std::optional<std::uint64_t> zip64Size(std::string_view extra, std::size_t index = 0) {
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint16_t id = u16(extra, at), length = u16(extra, at + 2);
        if (at + 4 + length > extra.size()) return std::nullopt;
        if (id == kZip64ExtraId && length >= 8 * (index + 1)) return u64(extra, at + 4 + 8 * index);
        at += 4 + length;
    }
    return std::nullopt;
}

// A symbolic link as libarchive reads one: a Unix host's mode in the upper external attributes.
bool isLink(std::uint16_t madeBy, std::uint32_t externalAttributes) {
    constexpr std::uint16_t kUnixHost = 3;
    constexpr std::uint32_t kTypeMask = 0170000, kLinkType = 0120000;
    return madeBy >> 8 == kUnixHost && ((externalAttributes >> 16) & kTypeMask) == kLinkType;
}

// The directory read in pieces of about kPiece bytes: a record's bytes stay in one buffer until
// the next piece is read, whatever the directory's size.
class DirectoryPieces {
public:
    DirectoryPieces(int fd, std::uint64_t start, std::uint64_t size) : fd_(fd), start_(start), size_(size) {}

    std::uint64_t offset() const { return base_ + at_; }
    std::string_view bytes() const { return std::string_view(buffer_).substr(at_); }
    void skip(std::size_t count) { at_ += count; }

    // Whether count bytes from the offset are in the buffer: false when the directory ends
    // before them or they cannot be read.
    bool ensure(std::size_t count) {
        if (buffer_.size() - at_ >= count) return true;
        if (offset() + count > size_) return false;
        buffer_.erase(0, at_);
        base_ += at_;
        at_ = 0;
        const std::uint64_t held = base_ + buffer_.size();
        const std::uint64_t wanted = std::min<std::uint64_t>(size_ - held, std::max<std::uint64_t>(count, kPiece));
        const auto piece = readAt(fd_, start_ + held, wanted);
        if (!piece) return false;
        buffer_ += *piece;
        return buffer_.size() >= count;
    }

private:
    static constexpr std::uint64_t kPiece = 1 << 20;
    int fd_;
    std::uint64_t start_, size_;
    std::uint64_t base_ = 0;  // the directory's offset of buffer_[0]
    std::string buffer_;
    std::size_t at_ = 0;
};

// One record at the start of bytes, which holds it whole.
std::optional<ZipDirectoryRecord> recordAt(std::string_view bytes) {
    const std::uint32_t size = u32(bytes, 24);
    const std::size_t nameLength = u16(bytes, 28), extraLength = u16(bytes, 30);
    const std::string_view stored = bytes.substr(kEntryHeader, nameLength);
    ZipDirectoryRecord record;
    record.stored = stored;
    record.flaggedUtf8 = u16(bytes, 8) & kUtf8NameFlag;
    record.crc = u32(bytes, 16);
    record.link = isLink(u16(bytes, 4), u32(bytes, 38));
    record.folder = !stored.empty() && (stored.back() == '/' || stored.back() == '\\');
    std::uint64_t unpacked = size;
    if (size == 0xFFFFFFFF) {
        const auto large = zip64Size(bytes.substr(kEntryHeader + nameLength, extraLength));
        // No file is larger than a signed 64-bit size: such a record is damage.
        if (!large || *large > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        unpacked = *large;
    }
    record.size = static_cast<std::int64_t>(unpacked);
    return record;
}

}  // namespace

std::optional<std::vector<ZipDirectoryEntry>> readZipDirectory(const FilePath& file) {
    IoResult result;
    const UniqueFd fd = openRegularFile(file, &result);
    if (!fd.valid()) return std::nullopt;
    return readZipDirectory(fd.get());
}

bool forEachZipDirectoryRecord(int fd, const std::function<void(std::size_t)>& expected,
                               const std::function<void(const ZipDirectoryRecord&)>& visit) {
    const auto fileSize = sizeOf(fd);
    if (!fileSize) return false;
    const auto place = findDirectory(fd, *fileSize);
    if (!place || place->size > place->end || place->size > kLargestDirectory) return false;
    // A forged count reserves no more than the directory's bytes can hold.
    expected(static_cast<std::size_t>(std::min<std::uint64_t>(place->entries, place->size / kEntryHeader)));
    DirectoryPieces pieces(fd, place->end - place->size, place->size);
    while (pieces.offset() < place->size) {
        if (!pieces.ensure(kEntryHeader) || !pieces.bytes().starts_with("PK\x01\x02")) return false;
        const std::string_view header = pieces.bytes();
        const std::size_t length = kEntryHeader + u16(header, 28) + u16(header, 30) + u16(header, 32);
        if (!pieces.ensure(length)) return false;
        const auto record = recordAt(pieces.bytes());
        if (!record) return false;
        visit(*record);
        pieces.skip(length);
    }
    return true;
}

std::optional<std::vector<ZipDirectoryEntry>> readZipDirectory(int fd) {
    std::vector<ZipDirectoryEntry> entries;
    const bool sound = forEachZipDirectoryRecord(
        fd, [&](std::size_t count) { entries.reserve(count); },
        [&](const ZipDirectoryRecord& record) {
            // Entries whose name no reading fits are left out, as the extraction skips them.
            auto name = zipEntryName(record.stored, record.flaggedUtf8);
            if (!name) return;
            entries.push_back({std::move(*name), record.size, record.crc, record.folder, record.link});
        });
    if (!sound) return std::nullopt;
    return entries;
}

bool holdsOnlyLocalEntries(int fd) {
    const auto fileSize = sizeOf(fd);
    if (!fileSize || *fileSize == 0) return false;
    std::uint64_t at = 0;
    while (at < *fileSize) {
        const auto header = readAt(fd, at, kLocalHeader);
        if (!header || std::memcmp(header->data(), "PK\x03\x04", 4) != 0) return false;
        const std::uint64_t dataAt = at + kLocalHeader + u16(*header, 26) + u16(*header, 28);
        if (!(u16(*header, 6) & kDataDescriptorFlag)) {
            std::optional<std::uint64_t> packed = u32(*header, 18);
            if (*packed == 0xFFFFFFFF) {
                const auto extra = readAt(fd, at + kLocalHeader + u16(*header, 26), u16(*header, 28));
                packed = extra ? zip64Size(*extra, 1) : std::nullopt;
            }
            if (!packed || *packed > *fileSize - std::min(dataAt, *fileSize)) return false;
            at = dataAt + *packed;
            continue;
        }
        const auto end = descriptorEnd(fd, dataAt, *fileSize);
        if (!end) return false;
        at = *end;
    }
    return at == *fileSize;
}

}  // namespace korvana
