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

// Where the directory ends (its end record, or the ZIP64 one) and how long it is.
struct DirectoryPlace {
    std::uint64_t end = 0;
    std::uint64_t size = 0;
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
        if (!zip64) return DirectoryPlace{endAt, u32(*tail, at + 12)};
        if (endAt < kZip64Locator + kZip64EndRecord) return std::nullopt;
        const auto locator = readAt(fd, endAt - kZip64Locator, kZip64Locator);
        if (!locator || std::memcmp(locator->data(), "PK\x06\x07", 4) != 0) return std::nullopt;
        // The stated place counts from the archive's start; a prefix moves the record back.
        for (const std::uint64_t recordAt : {u64(*locator, 8), endAt - kZip64Locator - kZip64EndRecord}) {
            if (recordAt > fileSize - kZip64EndRecord) continue;
            const auto record = readAt(fd, recordAt, kZip64EndRecord);
            if (record && std::memcmp(record->data(), "PK\x06\x06", 4) == 0) return DirectoryPlace{recordAt, u64(*record, 40)};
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

std::optional<std::vector<ZipDirectoryEntry>> parseDirectory(std::string_view directory) {
    std::vector<ZipDirectoryEntry> entries;
    for (std::size_t at = 0; at < directory.size();) {
        if (at + kEntryHeader > directory.size() || std::memcmp(directory.data() + at, "PK\x01\x02", 4) != 0)
            return std::nullopt;
        const bool flaggedUtf8 = u16(directory, at + 8) & kUtf8NameFlag;
        const std::uint32_t size = u32(directory, at + 24);
        const std::size_t nameLength = u16(directory, at + 28), extraLength = u16(directory, at + 30),
                          commentLength = u16(directory, at + 32);
        const std::size_t next = at + kEntryHeader + nameLength + extraLength + commentLength;
        if (next > directory.size()) return std::nullopt;
        ZipDirectoryEntry entry;
        const std::string_view stored = directory.substr(at + kEntryHeader, nameLength);
        entry.stored = stored;
        entry.crc = u32(directory, at + 16);
        entry.link = isLink(u16(directory, at + 4), u32(directory, at + 38));
        entry.folder = !stored.empty() && (stored.back() == '/' || stored.back() == '\\');
        std::uint64_t unpacked = size;
        if (size == 0xFFFFFFFF) {
            const auto large = zip64Size(directory.substr(at + kEntryHeader + nameLength, extraLength));
            // No file is larger than a signed 64-bit size: such a record is damage.
            if (!large || *large > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
            unpacked = *large;
        }
        entry.size = static_cast<std::int64_t>(unpacked);
        at = next;
        auto name = zipEntryName(stored, flaggedUtf8);
        if (!name) continue;
        entry.name = std::move(*name);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

std::optional<std::vector<ZipDirectoryEntry>> readZipDirectory(const FilePath& file) {
    IoResult result;
    const UniqueFd fd = openRegularFile(file, &result);
    if (!fd.valid()) return std::nullopt;
    return readZipDirectory(fd.get());
}

std::optional<std::vector<ZipDirectoryEntry>> readZipDirectory(int fd) {
    const auto fileSize = sizeOf(fd);
    if (!fileSize) return std::nullopt;
    const auto place = findDirectory(fd, *fileSize);
    if (!place || place->size > place->end || place->size > kLargestDirectory) return std::nullopt;
    const auto directory = readAt(fd, place->end - place->size, place->size);
    if (!directory) return std::nullopt;
    return parseDirectory(*directory);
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
