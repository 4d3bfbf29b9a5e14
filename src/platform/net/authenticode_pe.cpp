#include "platform/net/authenticode_pe.h"

#include <cstdint>
#include <memory>

namespace korvana {
namespace {

constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::uint16_t kSignedDataCertificate = 0x0002;
constexpr size_t kCertificateTableIndex = 4;
constexpr size_t kEntryHeaderSize = 8;

std::optional<std::uint32_t> readU32(std::string_view bytes, size_t at) {
    if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

std::optional<std::uint16_t> readU16(std::string_view bytes, size_t at) {
    if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

bool allZero(std::string_view bytes) { return bytes.find_first_not_of('\0') == std::string_view::npos; }

// Length of the DER element at the start of der (tag, length and body); nullopt when it does
// not fit.
std::optional<size_t> derElementSize(std::string_view der) {
    if (der.size() < 2) return std::nullopt;
    const auto first = static_cast<unsigned char>(der[1]);
    size_t header = 2;
    size_t body = first;
    if (first >= 0x80) {
        const size_t count = first & 0x7F;
        if (count == 0 || count > 4 || der.size() < 2 + count) return std::nullopt;
        body = 0;
        for (size_t i = 0; i < count; ++i) body = body << 8 | static_cast<unsigned char>(der[2 + i]);
        header += count;
    }
    if (der.size() - header < body) return std::nullopt;
    return header + body;
}

// The entries of the certificate table, each 8-byte aligned. Only zeros may follow a signature
// inside its entry: bytes there are signed by nobody, and Windows refuses them too.
bool readEntries(std::string_view table, std::vector<std::string_view>* signatures) {
    size_t at = 0;
    while (table.size() - at >= kEntryHeaderSize) {
        const auto length = readU32(table, at);
        const auto type = readU16(table, at + 6);
        if (*length < kEntryHeaderSize || *length > table.size() - at) return false;
        const std::string_view content = table.substr(at + kEntryHeaderSize, *length - kEntryHeaderSize);
        if (*type == kSignedDataCertificate) {
            const auto size = derElementSize(content);
            if (!size || !allZero(content.substr(*size))) return false;
            signatures->push_back(content.substr(0, *size));
        }
        const size_t padded = (*length + 7) & ~size_t{7};
        if (padded > table.size() - at) return allZero(table.substr(at + *length));
        at += padded;
    }
    return allZero(table.substr(at));
}

}  // namespace

std::optional<SignedPe> readSignedPe(std::string_view file, std::string* reason) {
    *reason = "不是有效的 Windows 程序";
    if (file.size() < 0x40 || file.substr(0, 2) != "MZ") return std::nullopt;
    const auto peAt = readU32(file, 0x3C);
    if (!peAt || *peAt > file.size() || file.substr(*peAt, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    const size_t coffAt = size_t{*peAt} + 4;
    const auto optionalSize = readU16(file, coffAt + 16);
    const size_t optionalAt = coffAt + 20;
    const auto magic = readU16(file, optionalAt);
    if (!optionalSize || !magic || (*magic != kPe32Magic && *magic != kPe32PlusMagic)) return std::nullopt;
    const size_t directoriesAt = optionalAt + (*magic == kPe32Magic ? 96 : 112);
    const auto directoryCount = readU32(file, directoriesAt - 4);
    SignedPe pe;
    pe.checksumAt = optionalAt + 64;
    pe.certificateEntryAt = directoriesAt + kCertificateTableIndex * 8;
    if (!directoryCount || pe.certificateEntryAt + 8 > optionalAt + *optionalSize ||
        pe.certificateEntryAt + 8 > file.size())
        return std::nullopt;
    *reason = "程序没有数字签名";
    if (*directoryCount <= kCertificateTableIndex) return std::nullopt;
    const auto tableAt = readU32(file, pe.certificateEntryAt);
    const auto tableSize = readU32(file, pe.certificateEntryAt + 4);
    if (*tableAt == 0 || *tableSize == 0) return std::nullopt;
    // Windows hashes everything up to the table and nothing behind it, so the table must end
    // the file: bytes after it would be covered by no signature.
    *reason = "签名数据损坏";
    if (*tableAt < pe.certificateEntryAt + 8 || *tableAt > file.size() || *tableSize != file.size() - *tableAt)
        return std::nullopt;
    pe.tableAt = *tableAt;
    if (!readEntries(file.substr(pe.tableAt), &pe.signatures)) return std::nullopt;
    *reason = "程序没有数字签名";
    if (pe.signatures.empty()) return std::nullopt;
    reason->clear();
    return pe;
}

std::string authenticodeDigest(std::string_view file, const SignedPe& pe, const EVP_MD* md) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return {};
    const auto add = [&](size_t from, size_t to) { EVP_DigestUpdate(ctx.get(), file.data() + from, to - from); };
    add(0, pe.checksumAt);
    add(pe.checksumAt + 4, pe.certificateEntryAt);
    add(pe.certificateEntryAt + 8, pe.tableAt);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1) return {};
    return std::string(reinterpret_cast<char*>(digest), size);
}

}  // namespace korvana
