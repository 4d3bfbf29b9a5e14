/*
 * Builds a ZIP archive in memory, with members stored uncompressed in the order given. One pass
 * appends each member's header, name and bytes to the archive while a second string collects the
 * matching directory entries. The directory and the end record then follow, since they need
 * offsets and sizes known only after that pass.
 */
#include "platform/zip_write.h"

#include <zlib.h>

#include <cstdint>

namespace korvana {
namespace {

constexpr std::uint16_t kUtf8NameFlag = 1u << 11;
constexpr std::uint16_t kVersion = 20;  // 2.0: plain stored files
// 2024-01-01 00:00 in MS-DOS form, so that equal contents give equal archives.
constexpr std::uint16_t kDosTime = 0;
// The year since 1980 sits above bit 9, the month above bit 5 and the day below: 44, 1 and 1 give
// 0x5821.
constexpr std::uint16_t kDosDate = ((2024 - 1980) << 9) | (1 << 5) | 1;

void put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
}

// Low half first, as ZIP is little-endian: 0x04034b50 is written as 50 4b 03 04, which begins with
// "PK".
void put32(std::string& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value & 0xffff));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

// The fields that the local header and the central directory share, from "version needed" on.
void putCommonFields(std::string& out, const ZipMember& member, std::uint32_t crc) {
    put16(out, kVersion);
    put16(out, kUtf8NameFlag);
    put16(out, 0);  // stored
    put16(out, kDosTime);
    put16(out, kDosDate);
    put32(out, crc);
    // Compressed and unpacked size are equal because the bytes are stored as they are.
    put32(out, static_cast<std::uint32_t>(member.bytes.size()));
    put32(out, static_cast<std::uint32_t>(member.bytes.size()));
    put16(out, static_cast<std::uint16_t>(member.name.size()));
    put16(out, 0);  // extra field length
}

}  // namespace

std::string zipArchive(const std::vector<ZipMember>& members) {
    std::string archive, directory;
    for (const ZipMember& member : members) {
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(member.bytes.data()), static_cast<uInt>(member.bytes.size())));
        // Taken before the header is appended, as the directory must point at its signature. After
        // a first member with a 5-byte name and 3 bytes of content, the second starts at 30 + 5 +
        // 3 = 38.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        put32(archive, 0x04034b50);
        putCommonFields(archive, member, crc);
        archive += member.name;
        archive += member.bytes;

        put32(directory, 0x02014b50);
        put16(directory, kVersion);  // made by
        putCommonFields(directory, member, crc);
        put16(directory, 0);  // comment length
        put16(directory, 0);  // disk number
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += member.name;
    }
    // Must be read before the directory is appended, while the archive's size is still where the
    // directory will start.
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    // The count is written twice, for this disk and for the whole archive, which are the same
    // here.
    put16(archive, static_cast<std::uint16_t>(members.size()));
    put16(archive, static_cast<std::uint16_t>(members.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);  // comment length
    return archive;
}

}  // namespace korvana
