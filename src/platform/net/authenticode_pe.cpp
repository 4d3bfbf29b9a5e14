#include "platform/net/authenticode_pe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string_view>

namespace korvana {
namespace {

constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::uint16_t kSignedDataCertificate = 0x0002;
constexpr size_t kCertificateTableIndex = 4;
constexpr size_t kEntryHeaderSize = 8;
// The DOS header, and the PE headers up to the end of the data directories.
constexpr size_t kDosHeaderSize = 0x40;
constexpr size_t kLargestOptionalHeader = 0xFFFF;
// Signing tools write tables of a few kilobytes; one far larger is no installer's.
constexpr std::uint64_t kLargestTable = 8 << 20;
constexpr size_t kDigestBlock = 1 << 20;

// size bytes at offset, or fewer where the file ends; nullopt when the read fails.
std::optional<std::string> readAt(int fd, std::uint64_t offset, size_t size) {
    std::string bytes(size, '\0');
    size_t filled = 0;
    while (filled < size) {
        const ssize_t n = ::pread(fd, bytes.data() + filled, size - filled, static_cast<off_t>(offset + filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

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
bool readEntries(std::string_view table, std::vector<std::string>* signatures) {
    size_t at = 0;
    while (table.size() - at >= kEntryHeaderSize) {
        const auto length = readU32(table, at);
        const auto type = readU16(table, at + 6);
        if (*length < kEntryHeaderSize || *length > table.size() - at) return false;
        const std::string_view content = table.substr(at + kEntryHeaderSize, *length - kEntryHeaderSize);
        if (*type == kSignedDataCertificate) {
            const auto size = derElementSize(content);
            if (!size || !allZero(content.substr(*size))) return false;
            signatures->emplace_back(content.substr(0, *size));
        }
        const size_t padded = (*length + 7) & ~size_t{7};
        if (padded > table.size() - at) return allZero(table.substr(at + *length));
        at += padded;
    }
    return allZero(table.substr(at));
}

}  // namespace

std::optional<SignedPe> readSignedPe(int fd, std::string* reason) {
    *reason = "无法读取文件";
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    const auto dos = readAt(fd, 0, kDosHeaderSize);
    if (!dos) return std::nullopt;
    *reason = "不是有效的 Windows 程序";
    if (dos->size() < kDosHeaderSize || dos->substr(0, 2) != "MZ") return std::nullopt;
    const std::uint64_t peAt = *readU32(*dos, 0x3C);
    // The signature, the COFF header and the largest optional header, read at once.
    const auto headers = readAt(fd, peAt, 24 + kLargestOptionalHeader);
    if (!headers) {
        *reason = "无法读取文件";
        return std::nullopt;
    }
    const std::string_view file = *headers;  // offsets below count from the PE signature
    if (file.substr(0, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    const size_t coffAt = 4;
    const auto optionalSize = readU16(file, coffAt + 16);
    const size_t optionalAt = coffAt + 20;
    const auto magic = readU16(file, optionalAt);
    if (!optionalSize || !magic || (*magic != kPe32Magic && *magic != kPe32PlusMagic)) return std::nullopt;
    const size_t directoriesAt = optionalAt + (*magic == kPe32Magic ? 96 : 112);
    const auto directoryCount = readU32(file, directoriesAt - 4);
    const size_t certificateEntryAt = directoriesAt + kCertificateTableIndex * 8;
    if (!directoryCount || certificateEntryAt + 8 > optionalAt + *optionalSize || certificateEntryAt + 8 > file.size())
        return std::nullopt;
    SignedPe pe;
    pe.checksumAt = peAt + optionalAt + 64;
    pe.certificateEntryAt = peAt + certificateEntryAt;
    *reason = "程序没有数字签名";
    if (*directoryCount <= kCertificateTableIndex) return std::nullopt;
    const auto tableAt = readU32(file, certificateEntryAt);
    const auto tableSize = readU32(file, certificateEntryAt + 4);
    if (*tableAt == 0 || *tableSize == 0) return std::nullopt;
    // Windows hashes everything up to the table and nothing behind it, so the table must end
    // the file: bytes after it would be covered by no signature.
    *reason = "签名数据损坏";
    if (*tableAt < pe.certificateEntryAt + 8 || *tableAt > fileSize || *tableSize != fileSize - *tableAt ||
        *tableSize > kLargestTable)
        return std::nullopt;
    pe.tableAt = *tableAt;
    const auto table = readAt(fd, pe.tableAt, *tableSize);
    if (!table || table->size() != *tableSize || !readEntries(*table, &pe.signatures)) return std::nullopt;
    *reason = "程序没有数字签名";
    if (pe.signatures.empty()) return std::nullopt;
    reason->clear();
    return pe;
}

std::string authenticodeDigest(int fd, const SignedPe& pe, const EVP_MD* md) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || !md || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return {};
    std::string block;
    const auto add = [&](std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t at = from; at < to; at += block.size()) {
            const auto read = readAt(fd, at, static_cast<size_t>(std::min<std::uint64_t>(kDigestBlock, to - at)));
            if (!read || read->empty()) return false;
            block = std::move(*read);
            if (EVP_DigestUpdate(ctx.get(), block.data(), block.size()) != 1) return false;
        }
        return true;
    };
    if (!add(0, pe.checksumAt) || !add(pe.checksumAt + 4, pe.certificateEntryAt) ||
        !add(pe.certificateEntryAt + 8, pe.tableAt))
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1) return {};
    return std::string(reinterpret_cast<char*>(digest), size);
}

}  // namespace korvana
