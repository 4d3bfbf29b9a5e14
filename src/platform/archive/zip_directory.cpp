#include "platform/archive/zip_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/fs/files.h"
#include "platform/text/codepage.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

constexpr std::size_t kEndRecord = 22;           // the end of central directory record
constexpr std::size_t kLongestComment = 0xFFFF;  // an archive comment after it
constexpr std::size_t kZip64EndRecord = 56;
constexpr std::size_t kZip64Locator = 20;
constexpr std::size_t kEntryHeader = 46;
constexpr std::uint16_t kUtf8NameFlag = 1 << 11;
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

std::string entryName(std::string_view stored, bool flaggedUtf8) {
    if (flaggedUtf8 || isValidUtf8(stored)) return std::string(stored);
    return gbkToUtf8Strict(stored).value_or(std::string(stored));
}

// The unpacked size in the ZIP64 extra field, which comes first in it.
std::optional<std::uint64_t> zip64Size(std::string_view extra) {
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint16_t id = u16(extra, at), length = u16(extra, at + 2);
        if (at + 4 + length > extra.size()) return std::nullopt;
        if (id == kZip64ExtraId && length >= 8) return u64(extra, at + 4);
        at += 4 + length;
    }
    return std::nullopt;
}

std::optional<std::vector<ZipDirectoryEntry>> parseDirectory(std::string_view directory) {
    std::vector<ZipDirectoryEntry> entries;
    for (std::size_t at = 0; at < directory.size();) {
        if (at + kEntryHeader > directory.size() || std::memcmp(directory.data() + at, "PK\x01\x02", 4) != 0)
            return std::nullopt;
        const std::uint16_t flags = u16(directory, at + 8);
        const std::uint32_t size = u32(directory, at + 24);
        const std::size_t nameLength = u16(directory, at + 28), extraLength = u16(directory, at + 30),
                          commentLength = u16(directory, at + 32);
        const std::size_t next = at + kEntryHeader + nameLength + extraLength + commentLength;
        if (next > directory.size()) return std::nullopt;
        ZipDirectoryEntry entry;
        const std::string_view stored = directory.substr(at + kEntryHeader, nameLength);
        entry.name = entryName(stored, flags & kUtf8NameFlag);
        entry.folder = !stored.empty() && (stored.back() == '/' || stored.back() == '\\');
        std::uint64_t unpacked = size;
        if (size == 0xFFFFFFFF) {
            const auto large = zip64Size(directory.substr(at + kEntryHeader + nameLength, extraLength));
            // No file is larger than a signed 64-bit size: such a record is damage.
            if (!large || *large > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
            unpacked = *large;
        }
        entry.size = static_cast<std::int64_t>(unpacked);
        entries.push_back(std::move(entry));
        at = next;
    }
    return entries;
}

}  // namespace

std::optional<std::vector<ZipDirectoryEntry>> readZipDirectory(const FilePath& file) {
    IoResult result;
    const UniqueFd fd = openRegularFile(file, &result);
    if (!fd.valid()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::nullopt;
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    const auto place = findDirectory(fd.get(), fileSize);
    if (!place || place->size > place->end || place->size > kLargestDirectory) return std::nullopt;
    const auto directory = readAt(fd.get(), place->end - place->size, place->size);
    if (!directory) return std::nullopt;
    return parseDirectory(*directory);
}

}  // namespace korvana
