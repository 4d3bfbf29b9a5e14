#pragma once
// The ZIP format's little-endian fields and record sizes, shared by the directory reader and the
// entry reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvana::zip {

constexpr std::size_t kLocalHeader = 30;
constexpr std::size_t kEntryHeader = 46;  // a central directory record before its name
constexpr std::uint16_t kEncryptedFlag = 1 << 0;
constexpr std::uint16_t kDataDescriptorFlag = 1 << 3;
constexpr std::uint16_t kStrongEncryptionFlag = 1 << 6;
constexpr std::uint16_t kUtf8NameFlag = 1 << 11;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kAesEncrypted = 99;

inline std::uint16_t u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}
inline std::uint32_t u32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(u16(bytes, at)) | static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}
inline std::uint64_t u64(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint64_t>(u32(bytes, at)) | static_cast<std::uint64_t>(u32(bytes, at + 4)) << 32;
}

}  // namespace korvana::zip
