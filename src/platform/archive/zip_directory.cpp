#include "platform/archive/zip_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/archive/zip_format.h"
#include "platform/archive/zip_name.h"
#include "platform/fs/files.h"

namespace korvana {
namespace {

using zip::u16;
using zip::u32;
using zip::u64;

constexpr std::size_t kEndRecord = 22;           // the end of central directory record
constexpr std::size_t kLongestComment = 0xFFFF;  // an archive comment after it
constexpr std::size_t kZip64EndRecord = 56;
constexpr std::size_t kZip64Locator = 20;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
// A directory larger than this is no beautification package.
constexpr std::uint64_t kLargestDirectory = std::uint64_t{1} << 30;
// The directory is read in pieces of this size.
constexpr std::uint64_t kPiece = 1 << 20;

bool readFully(int fd, char* into, std::uint64_t size, std::uint64_t offset) {
    std::uint64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

std::optional<std::string> readAt(int fd, std::uint64_t offset, std::uint64_t size) {
    std::string bytes(size, '\0');
    if (!readFully(fd, bytes.data(), size, offset)) return std::nullopt;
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

// Where the directory ends (its end record, or the ZIP64 one), how long it is, where it says it
// starts and how many entries it states.
struct DirectoryPlace {
    std::uint64_t end = 0;
    std::uint64_t size = 0;
    std::uint64_t stated = 0;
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
        if (!zip64) return DirectoryPlace{endAt, u32(*tail, at + 12), u32(*tail, at + 16), u16(*tail, at + 10)};
        if (endAt < kZip64Locator + kZip64EndRecord) return std::nullopt;
        const auto locator = readAt(fd, endAt - kZip64Locator, kZip64Locator);
        if (!locator || std::memcmp(locator->data(), "PK\x06\x07", 4) != 0) return std::nullopt;
        // The stated place counts from the archive's start; a prefix moves the record back.
        for (const std::uint64_t recordAt : {u64(*locator, 8), endAt - kZip64Locator - kZip64EndRecord}) {
            if (recordAt > fileSize - kZip64EndRecord) continue;
            const auto record = readAt(fd, recordAt, kZip64EndRecord);
            if (record && std::memcmp(record->data(), "PK\x06\x06", 4) == 0)
                return DirectoryPlace{recordAt, u64(*record, 40), u64(*record, 48), u64(*record, 32)};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The size at index (0: unpacked, 1: packed) in a local header's ZIP64 extra field, which holds both.
std::optional<std::uint64_t> zip64Size(std::string_view extra, std::size_t index = 0) {
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint16_t id = u16(extra, at), length = u16(extra, at + 2);
        if (at + 4 + length > extra.size()) return std::nullopt;
        if (id == kZip64ExtraId && length >= 8 * (index + 1)) return u64(extra, at + 4 + 8 * index);
        at += 4 + length;
    }
    return std::nullopt;
}

// A directory record's ZIP64 extra field holds, in this order, the unpacked size, the packed size
// and the local header's offset, each only where the record's own field is full (all ones); a
// value it lacks stays full, and the entry's reader finds it out of place. false when the unpacked
// size is full and has no value there.
bool readZip64Fields(std::string_view extra, std::uint64_t& unpacked, std::uint64_t& packed, std::uint64_t& offset) {
    const bool needed = unpacked == 0xFFFFFFFF;
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint16_t id = u16(extra, at), length = u16(extra, at + 2);
        if (at + 4 + length > extra.size()) return !needed;
        if (id == kZip64ExtraId) {
            std::size_t field = at + 4;
            for (std::uint64_t* value : {&unpacked, &packed, &offset}) {
                if (*value != 0xFFFFFFFF) continue;
                if (field + 8 > at + 4 + length) return value != &unpacked;
                *value = u64(extra, field);
                field += 8;
            }
            return true;
        }
        at += 4 + length;
    }
    return !needed;
}

constexpr std::uint16_t kDosHost = 0, kUnixHost = 3;
constexpr std::uint32_t kTypeMask = 0170000;

// A symbolic link as libarchive reads one: a Unix host's mode in the upper external attributes.
bool isLink(std::uint16_t madeBy, std::uint32_t externalAttributes) {
    return madeBy >> 8 == kUnixHost && ((externalAttributes >> 16) & kTypeMask) == 0120000;
}

// A folder by its attributes, as libarchive reads them: the DOS folder bit, or a Unix folder mode.
bool isFolderByAttributes(std::uint16_t madeBy, std::uint32_t externalAttributes) {
    constexpr std::uint32_t kDosFolder = 0x10;
    if (madeBy >> 8 == kDosHost) return externalAttributes & kDosFolder;
    return madeBy >> 8 == kUnixHost && ((externalAttributes >> 16) & kTypeMask) == 0040000;
}

// One record at the start of bytes, which holds it whole; correction is added to its local
// header's offset.
std::optional<ZipDirectoryRecord> recordAt(std::string_view bytes, std::int64_t correction) {
    const std::size_t nameLength = u16(bytes, 28), extraLength = u16(bytes, 30);
    const std::string_view stored = bytes.substr(zip::kEntryHeader, nameLength);
    const std::uint16_t flags = u16(bytes, 8), madeBy = u16(bytes, 4);
    const std::uint32_t attributes = u32(bytes, 38);
    ZipDirectoryRecord record;
    record.stored = stored;
    record.flaggedUtf8 = flags & zip::kUtf8NameFlag;
    record.method = u16(bytes, 10);
    record.encrypted =
        (flags & (zip::kEncryptedFlag | zip::kStrongEncryptionFlag)) || record.method == zip::kAesEncrypted;
    record.crc = u32(bytes, 16);
    record.link = isLink(madeBy, attributes);
    record.folder = (!stored.empty() && (stored.back() == '/' || stored.back() == '\\')) ||
                    isFolderByAttributes(madeBy, attributes);
    std::uint64_t unpacked = u32(bytes, 24), packed = u32(bytes, 20), offset = u32(bytes, 42);
    if (!readZip64Fields(bytes.substr(zip::kEntryHeader + nameLength, extraLength), unpacked, packed, offset))
        return std::nullopt;
    // No file is larger than a signed 64-bit size: such a record is damage.
    if (unpacked > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    record.size = static_cast<std::int64_t>(unpacked);
    record.packed = packed;
    record.localHeader = offset + static_cast<std::uint64_t>(correction);
    return record;
}

}  // namespace

std::optional<std::vector<ZipDirectoryEntry>> readZipDirectory(const FilePath& file) {
    IoResult result;
    const UniqueFd fd = openRegularFile(file, &result);
    if (!fd.valid()) return std::nullopt;
    return readZipDirectory(fd.get());
}

ZipDirectoryReader::ZipDirectoryReader(int fd) : fd_(fd) {
    const auto fileSize = sizeOf(fd);
    if (!fileSize) return;
    const auto place = findDirectory(fd, *fileSize);
    if (!place || place->size > place->end || place->size > kLargestDirectory) return;
    found_ = true;
    size_ = place->size;
    start_ = place->end - place->size;
    correction_ = static_cast<std::int64_t>(start_ - place->stated);
    // A forged count reserves no more than the directory's bytes can hold.
    expected_ = static_cast<std::size_t>(std::min<std::uint64_t>(place->entries, place->size / zip::kEntryHeader));
}

// Whether count bytes from the next record are in the buffer: false when the directory ends
// before them or they cannot be read.
bool ZipDirectoryReader::ensure(std::size_t count) {
    if (buffer_.size() - at_ >= count) return true;
    if (base_ + at_ + count > size_) return false;
    buffer_.erase(0, at_);
    base_ += at_;
    at_ = 0;
    const std::uint64_t held = base_ + buffer_.size();
    const std::uint64_t wanted = std::min<std::uint64_t>(size_ - held, std::max<std::uint64_t>(count, kPiece));
    const std::size_t before = buffer_.size();
    buffer_.resize(before + wanted);
    if (!readFully(fd_, buffer_.data() + before, wanted, start_ + held)) return false;
    return buffer_.size() >= count;
}

ZipDirectoryReader::Step ZipDirectoryReader::next(ZipDirectoryRecord& record) {
    if (!found_) return Step::Damaged;
    if (base_ + at_ >= size_) return Step::End;
    if (!ensure(zip::kEntryHeader) || std::memcmp(buffer_.data() + at_, "PK\x01\x02", 4) != 0) return Step::Damaged;
    const std::string_view header = std::string_view(buffer_).substr(at_);
    const std::size_t length = zip::kEntryHeader + u16(header, 28) + u16(header, 30) + u16(header, 32);
    if (!ensure(length)) return Step::Damaged;
    const auto read = recordAt(std::string_view(buffer_).substr(at_), correction_);
    if (!read) return Step::Damaged;
    record = *read;
    at_ += length;
    return Step::Record;
}

bool forEachZipDirectoryRecord(int fd, const std::function<void(std::size_t)>& expected,
                               const std::function<void(const ZipDirectoryRecord&)>& visit) {
    ZipDirectoryReader directory(fd);
    if (!directory.found()) return false;
    expected(directory.expectedEntries());
    ZipDirectoryRecord record;
    for (;;) {
        switch (directory.next(record)) {
            case ZipDirectoryReader::Step::Record: visit(record); break;
            case ZipDirectoryReader::Step::End: return true;
            case ZipDirectoryReader::Step::Damaged: return false;
        }
    }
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
        const auto header = readAt(fd, at, zip::kLocalHeader);
        if (!header || std::memcmp(header->data(), "PK\x03\x04", 4) != 0) return false;
        const std::uint64_t dataAt = at + zip::kLocalHeader + u16(*header, 26) + u16(*header, 28);
        if (!(u16(*header, 6) & zip::kDataDescriptorFlag)) {
            std::optional<std::uint64_t> packed = u32(*header, 18);
            if (*packed == 0xFFFFFFFF) {
                const auto extra = readAt(fd, at + zip::kLocalHeader + u16(*header, 26), u16(*header, 28));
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
