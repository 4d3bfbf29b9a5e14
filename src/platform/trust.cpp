/*
 * Checks the Authenticode signature embedded in a Windows PE file held whole in memory. It locates
 * the certificate table, parses the PKCS#7 data in it, recomputes the file's digest, verifies the
 * signature and then builds each signer's chain to the given anchors. The three checks depend on
 * one another: the digest ties the file to the signed content, the signature ties that content to
 * the signers, and the chain ties the signers to the anchors. The first failure ends the check
 * with its own reason text. Views and offsets refer to the one file buffer, which must stay alive
 * until the end.
 */
#include "platform/trust.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/files.h"

namespace korvana {
namespace {

constexpr const char* kIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";
constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::uint16_t kSignedDataCertificate = 0x0002;
constexpr int kCertificateTableIndex = 4;

// The free function is part of the type, so the pointers below need no stored deleter.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Pkcs7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;
using SigPtr = std::unique_ptr<X509_SIG, Deleter<X509_SIG, X509_SIG_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
// Frees the stack alone: the certificates in it belong to the PKCS7 object they came from.
void freeCertificateStack(STACK_OF(X509) * stack) { sk_X509_free(stack); }
using SignersPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeCertificateStack>>;

TrustVerdict invalid(std::string reason) { return {false, std::move(reason)}; }

std::optional<std::uint32_t> readU32(std::string_view bytes, size_t at) {
    // Subtracting after the first test avoids at + 4, which could wrap around for a large offset.
    if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
    std::uint32_t value = 0;
    // PE fields are little-endian, so the loop starts with the highest byte: 80 01 00 00 reads as
    // 0x180.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

std::optional<std::uint16_t> readU16(std::string_view bytes, size_t at) {
    if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Where the parts of a signed PE lie.
struct PeLayout {
    size_t checksumAt = 0;        // 4 bytes left out of the digest
    size_t certificateEntryAt = 0;  // the table's directory entry, 8 bytes left out
    size_t tableAt = 0;           // the certificate table, left out
    size_t tableSize = 0;
};

// The reason is set ahead of each group of checks, so each early return leaves the text that fits
// it. After success it still holds the last one and has no meaning.
std::optional<PeLayout> findLayout(std::string_view file, std::string* reason) {
    *reason = "不是有效的 Windows 程序";
    // The DOS header takes 0x40 bytes, and its last field, at 0x3C, holds the offset of the PE
    // header.
    if (file.size() < 0x40 || file.substr(0, 2) != "MZ") return std::nullopt;
    const auto peAt = readU32(file, 0x3C);
    // The offset is compared with the size first because substr throws when it starts past the
    // end.
    if (!peAt || *peAt > file.size() || file.substr(*peAt, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    // The COFF header follows the 4-byte PE mark. It is 20 bytes long and holds the size of the
    // optional header at offset 16.
    const size_t coffAt = *peAt + 4;
    const auto optionalSize = readU16(file, coffAt + 16);
    const size_t optionalAt = coffAt + 20;
    const auto magic = readU16(file, optionalAt);
    if (!optionalSize || !magic || (*magic != kPe32Magic && *magic != kPe32PlusMagic)) return std::nullopt;
    // PE32+ has wider address fields, so its directories start 16 bytes later. In both forms the 4
    // bytes just before them hold the number of directories.
    const size_t directoriesAt = optionalAt + (*magic == kPe32Magic ? 96 : 112);
    const auto directoryCount = readU32(file, directoriesAt - 4);
    PeLayout layout;
    layout.checksumAt = optionalAt + 64;
    // Each directory entry takes 8 bytes, so this one lies 32 bytes into the list: at 128 of the
    // optional header in PE32, at 144 in PE32+.
    layout.certificateEntryAt = directoriesAt + kCertificateTableIndex * 8;
    // The entry must fit in the declared header as well as in the file. The reads of tableAt and
    // tableSize below rely on this when they are dereferenced without a test.
    if (!directoryCount || layout.certificateEntryAt + 8 > optionalAt + *optionalSize ||
        layout.certificateEntryAt + 8 > file.size())
        return std::nullopt;
    *reason = "程序没有数字签名";
    if (*directoryCount <= kCertificateTableIndex) return std::nullopt;
    const auto tableAt = readU32(file, layout.certificateEntryAt);
    const auto tableSize = readU32(file, layout.certificateEntryAt + 4);
    // An empty entry means an unsigned program, which is reported differently from a damaged
    // signature.
    if (*tableAt == 0 || *tableSize == 0) return std::nullopt;
    *reason = "签名数据损坏";
    // A table starting behind its own directory entry keeps the digest ranges in ascending order.
    // The size is compared with what remains of the file, so no sum can overflow.
    if (*tableAt < layout.certificateEntryAt + 8 || *tableAt > file.size() || *tableSize > file.size() - *tableAt)
        return std::nullopt;
    layout.tableAt = *tableAt;
    layout.tableSize = *tableSize;
    return layout;
}

// The DER of the first signature entry of the certificate table.
std::optional<std::string_view> signatureDer(std::string_view file, const PeLayout& layout) {
    // An entry starts with a length (4 bytes), a revision (2) and a type (2). The length includes
    // these 8 bytes: 0x208 leaves 512 bytes of DER.
    const auto length = readU32(file, layout.tableAt);
    const auto revision = readU16(file, layout.tableAt + 4);
    const auto type = readU16(file, layout.tableAt + 6);
    if (!length || !revision || !type || *type != kSignedDataCertificate || *length <= 8 || *length > layout.tableSize)
        return std::nullopt;
    return file.substr(layout.tableAt + 8, *length - 8);
}

// Length of the DER element header (tag and length) at the start of der, and the body length.
std::optional<std::pair<size_t, size_t>> derHeader(std::string_view der) {
    if (der.size() < 2) return std::nullopt;
    const auto first = static_cast<unsigned char>(der[1]);
    // The short form: the byte itself is the body length.
    if (first < 0x80) return std::make_pair(size_t{2}, size_t{first});
    const size_t count = first & 0x7F;
    // A count of 0 is the indefinite form, which DER does not allow. Up to 4 length bytes are
    // accepted.
    if (count == 0 || count > 4 || der.size() < 2 + count) return std::nullopt;
    size_t length = 0;
    // Length bytes come highest first: 30 82 01 00 is a 4-byte header with a body of 256 bytes.
    for (size_t i = 0; i < count; ++i) length = length << 8 | static_cast<unsigned char>(der[2 + i]);
    return std::make_pair(2 + count, length);
}

std::optional<std::string_view> elementBody(std::string_view der, std::string_view* rest) {
    const auto header = derHeader(der);
    // derHeader has made sure that the header fits, so the subtraction cannot wrap; a body running
    // past the end is refused.
    if (!header || der.size() - header->first < header->second) return std::nullopt;
    if (rest) *rest = der.substr(header->first + header->second);
    return der.substr(header->first, header->second);
}

// Hashes the file in order around the three parts that signing itself changes: the checksum, the
// table's directory entry and the table. Returns the raw digest bytes, or an empty string when
// OpenSSL fails.
std::string authenticodeDigest(std::string_view file, const PeLayout& layout, const EVP_MD* md) {
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return {};
    const auto add = [&](size_t from, size_t to) { EVP_DigestUpdate(ctx.get(), file.data() + from, to - from); };
    add(0, layout.checksumAt);
    add(layout.checksumAt + 4, layout.certificateEntryAt);
    add(layout.certificateEntryAt + 8, layout.tableAt);
    // Bytes behind the table count as well, so data appended there changes the digest.
    add(layout.tableAt + layout.tableSize, file.size());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1) return {};
    return std::string(reinterpret_cast<char*>(digest), size);
}

bool chainIsTrusted(PKCS7* p7, X509* signer, const TrustAnchors& anchors) {
    StorePtr store(X509_STORE_new());
    if (!store) return false;
    // Without the system store, only certificates from the extra file can serve as anchors.
    if (anchors.systemStore) X509_STORE_set_default_paths(store.get());
    if (!anchors.extraPemFile.empty() && X509_STORE_load_file(store.get(), anchors.extraPemFile.c_str()) != 1)
        return false;
    // A trusted publisher certificate is an anchor of its own, without its issuer.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
    StoreCtxPtr ctx(X509_STORE_CTX_new());
    // The certificates carried in the signature are passed as untrusted: they can fill in the
    // chain between signer and anchor but cannot be its anchor.
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), signer, p7->d.sign->cert) != 1) return false;
    // The purpose is left open for the chain; the signer's extended key usage is tested separately
    // afterwards.
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_ANY);
    if (X509_verify_cert(ctx.get()) != 1) return false;
    // A certificate limited to other uses does not sign programs.
    if (X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) return (X509_get_extended_key_usage(signer) & XKU_CODE_SIGN) != 0;
    // Without an extended key usage extension the certificate is not limited, and the chain alone
    // decides.
    return true;
}

}  // namespace

TrustVerdict verifyAuthenticode(const std::filesystem::path& exe, const TrustAnchors& anchors) {
    const auto bytes = readFile(exe);
    if (!bytes) return invalid("无法读取文件");
    const std::string_view file(*bytes);
    std::string reason;
    const auto layout = findLayout(file, &reason);
    if (!layout) return invalid(reason);
    const auto der = signatureDer(file, *layout);
    if (!der) return invalid("签名数据损坏");

    // d2i_PKCS7 moves the pointer it is given, so it gets one of its own.
    auto* cursor = reinterpret_cast<const unsigned char*>(der->data());
    Pkcs7Ptr p7(d2i_PKCS7(nullptr, &cursor, static_cast<long>(der->size())));
    if (!p7 || !PKCS7_type_is_signed(p7.get()) || !p7->d.sign->contents) return invalid("签名数据损坏");
    PKCS7* contents = p7->d.sign->contents;
    char oid[64] = {};
    // The final 1 asks for the dotted number instead of a name, which is what the constant holds.
    OBJ_obj2txt(oid, sizeof oid, contents->type, 1);
    if (std::strcmp(oid, kIndirectDataOid) != 0 || !contents->d.other || contents->d.other->type != V_ASN1_SEQUENCE)
        return invalid("签名数据损坏");
    // OpenSSL keeps a sequence of this kind encoded, with its tag and length in front, so the
    // header still has to be stripped.
    const ASN1_STRING* sequence = contents->d.other->value.sequence;
    const std::string_view indirect(reinterpret_cast<const char*>(ASN1_STRING_get0_data(sequence)),
                                    static_cast<size_t>(ASN1_STRING_length(sequence)));
    // SpcIndirectDataContent: the signed bytes are the sequence's body; its second element is
    // the file's DigestInfo.
    const auto signedBody = elementBody(indirect, nullptr);
    std::string_view afterData;
    // The first element is only stepped over; afterData then starts at the DigestInfo.
    if (!signedBody || !elementBody(*signedBody, &afterData)) return invalid("签名数据损坏");
    auto* digestCursor = reinterpret_cast<const unsigned char*>(afterData.data());
    SigPtr digestInfo(d2i_X509_SIG(nullptr, &digestCursor, static_cast<long>(afterData.size())));
    if (!digestInfo) return invalid("签名数据损坏");
    const X509_ALGOR* algorithm = nullptr;
    const ASN1_OCTET_STRING* signedDigest = nullptr;
    X509_SIG_get0(digestInfo.get(), &algorithm, &signedDigest);
    const ASN1_OBJECT* algorithmObject = nullptr;
    X509_ALGOR_get0(&algorithmObject, nullptr, nullptr, algorithm);
    // The signature names the digest algorithm, so the file is hashed with that one.
    const EVP_MD* md = EVP_get_digestbyobj(algorithmObject);
    if (!md) return invalid("不支持的签名摘要算法");
    const std::string digest = authenticodeDigest(file, *layout, md);
    // An empty digest means hashing failed, and must not be compared: it would equal an empty
    // signed value.
    if (digest.empty() ||
        digest != std::string_view(reinterpret_cast<const char*>(ASN1_STRING_get0_data(signedDigest)),
                                   static_cast<size_t>(ASN1_STRING_length(signedDigest))))
        return invalid("文件内容与签名不符（文件已被改动）");

    // Read through a buffer: PKCS7_verify copies a bare memory BIO and, in OpenSSL 3.0, leaks the
    // copy when the signer's digest algorithm is unknown.
    BioPtr content(BIO_new(BIO_f_buffer()));
    // The memory BIO reads signedBody in place, without the sequence header, because the signature
    // covers only the body.
    BIO* signedBytes = BIO_new_mem_buf(signedBody->data(), static_cast<int>(signedBody->size()));
    // Once pushed, the memory BIO is freed along with content. Otherwise it has no owner and is
    // freed here.
    if (content && signedBytes) BIO_push(content.get(), signedBytes);
    else BIO_free(signedBytes);
    // PKCS7_NOVERIFY skips only the chain check, which chainIsTrusted does below with the caller's
    // anchors; the signature itself is still verified.
    if (!content || !signedBytes || PKCS7_verify(p7.get(), nullptr, nullptr, content.get(), nullptr, PKCS7_NOVERIFY) != 1)
        return invalid("签名无效");
    SignersPtr signers(PKCS7_get0_signers(p7.get(), nullptr, 0));
    // With no signers the loop below would check nothing and the file would pass.
    if (!signers || sk_X509_num(signers.get()) == 0) return invalid("签名无效");
    // Each signer must lead to an anchor; a single one that does not rejects the file.
    for (int i = 0; i < sk_X509_num(signers.get()); ++i)
        if (!chainIsTrusted(p7.get(), sk_X509_value(signers.get(), i), anchors)) return invalid("签名者不受信任");
    return {true, {}};
}

}  // namespace korvana
