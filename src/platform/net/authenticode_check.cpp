#include "platform/net/authenticode_check.h"

#include <openssl/cms.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/fs/files.h"
#include "platform/net/authenticode_pe.h"

namespace korvana {
namespace {

constexpr const char* kIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";
constexpr const char* kRfc3161StampOid = "1.3.6.1.4.1.311.3.3.1";
constexpr const char* kCountersignatureOid = "1.2.840.113549.1.9.6";
constexpr const char* kLifetimeSigningOid = "1.3.6.1.4.1.311.10.3.13";
constexpr const char* kCorrupt = "签名数据损坏";
constexpr const char* kUntrusted = "签名者不受信任";
constexpr const char* kWrongPurpose = "证书用途不符";
constexpr const char* kBadStamp = "时间戳无效";

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Pkcs7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;
using SignerInfoPtr = std::unique_ptr<PKCS7_SIGNER_INFO, Deleter<PKCS7_SIGNER_INFO, PKCS7_SIGNER_INFO_free>>;
using SigPtr = std::unique_ptr<X509_SIG, Deleter<X509_SIG, X509_SIG_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using TstInfoPtr = std::unique_ptr<TS_TST_INFO, Deleter<TS_TST_INFO, TS_TST_INFO_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
void freeOwnedCertificates(STACK_OF(X509) * stack) { sk_X509_pop_free(stack, X509_free); }
using OwnedCertificatesPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeOwnedCertificates>>;
void freeCertificateStack(STACK_OF(X509) * stack) { sk_X509_free(stack); }
using CertificatesPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeCertificateStack>>;
void freeBytes(unsigned char* bytes) { OPENSSL_free(bytes); }
using BytesPtr = std::unique_ptr<unsigned char, Deleter<unsigned char, freeBytes>>;

// How far a signature got before it failed: of several signatures the reason of the one that
// came closest is the one worth telling. A chain that holds but has expired, or holds but
// serves another use, came closer than one that leads to nobody trusted.
enum class Stage { Format, Content, Signature, Stamp, Untrusted, Expired, Usage, Passed };

struct Judgement {
    Stage stage = Stage::Format;
    std::string reason;
};

Judgement failed(Stage stage, std::string reason) { return {stage, std::move(reason)}; }

std::string_view bytesOf(const ASN1_STRING* string) {
    return {reinterpret_cast<const char*>(ASN1_STRING_get0_data(string)), static_cast<size_t>(ASN1_STRING_length(string))};
}

bool hasOid(const ASN1_OBJECT* object, const char* oid) {
    char text[80] = {};
    OBJ_obj2txt(text, sizeof text, object, 1);
    return std::strcmp(text, oid) == 0;
}

// The DER of every value of the signer's unsigned attributes of that type.
std::vector<std::string_view> unsignedValues(PKCS7_SIGNER_INFO* signer, const char* oid) {
    std::vector<std::string_view> values;
    const STACK_OF(X509_ATTRIBUTE)* attributes = PKCS7_get_attributes(signer);
    for (int i = 0; i < sk_X509_ATTRIBUTE_num(attributes); ++i) {
        X509_ATTRIBUTE* attribute = sk_X509_ATTRIBUTE_value(attributes, i);
        if (!hasOid(X509_ATTRIBUTE_get0_object(attribute), oid)) continue;
        for (int v = 0; v < X509_ATTRIBUTE_count(attribute); ++v) {
            const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attribute, v);
            if (value && value->type == V_ASN1_SEQUENCE) values.push_back(bytesOf(value->value.sequence));
        }
    }
    return values;
}

std::string digestOf(const EVP_MD* md, std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!md || EVP_Digest(bytes.data(), bytes.size(), digest, &size, md, nullptr) != 1) return {};
    return std::string(reinterpret_cast<char*>(digest), size);
}

std::optional<std::time_t> secondsOf(const ASN1_TIME* time) {
    std::tm parts{};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1) return std::nullopt;
    return ::timegm(&parts);
}

std::string dayOf(const ASN1_TIME* time) {
    std::tm parts{};
    char text[16] = {};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1) return "?";
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

// A certificate marked for lifetime signing signs only while it is valid: a stamp does not
// lengthen its life.
bool signsForItsLifetimeOnly(X509* certificate) {
    using UsagesPtr = std::unique_ptr<EXTENDED_KEY_USAGE, Deleter<EXTENDED_KEY_USAGE, EXTENDED_KEY_USAGE_free>>;
    UsagesPtr usages(static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(certificate, NID_ext_key_usage, nullptr, nullptr)));
    for (int i = 0; usages && i < sk_ASN1_OBJECT_num(usages.get()); ++i)
        if (hasOid(sk_ASN1_OBJECT_value(usages.get(), i), kLifetimeSigningOid)) return true;
    return false;
}

PKCS7_SIGNER_INFO* onlySigner(PKCS7* p7) {
    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7);
    return sk_PKCS7_SIGNER_INFO_num(signers) == 1 ? sk_PKCS7_SIGNER_INFO_value(signers, 0) : nullptr;
}

bool holdsRevocationLists(X509_STORE* store) {
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
        if (X509_OBJECT_get_type(sk_X509_OBJECT_value(objects, i)) == X509_LU_CRL) return true;
    return false;
}

// Revocation lists given with the trusted certificates revoke what they list. A certificate
// whose issuer gave no list is not revoked, and a list counts whenever it was issued: a
// certificate revoked after it signed (or before a stamp's time) is revoked all the same.
int revokedOnlyWhenListed(int ok, X509_STORE_CTX* ctx) {
    switch (X509_STORE_CTX_get_error(ctx)) {
        case X509_V_ERR_UNABLE_TO_GET_CRL:
        case X509_V_ERR_CRL_NOT_YET_VALID:
        case X509_V_ERR_CRL_HAS_EXPIRED:
            return 1;
        default:
            return ok;
    }
}

// Adds the certificates and revocation lists of a PEM file to the store. The file is read as
// every file is (only a regular file: a FIFO there would hold the check for ever), then parsed
// from memory.
bool loadPemFile(X509_STORE* store, const std::filesystem::path& file) {
    const auto text = readFile(file);
    if (!text) return false;
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text->data(), static_cast<int>(text->size())),
                                                        BIO_free);
    if (!bio) return false;
    STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr);
    if (!infos) return false;
    int added = 0;
    for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
        const X509_INFO* info = sk_X509_INFO_value(infos, i);
        if (info->x509 && X509_STORE_add_cert(store, info->x509) == 1) ++added;
        if (info->crl && X509_STORE_add_crl(store, info->crl) == 1) ++added;
    }
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
    return added > 0;
}

// The certificate stores and what each use of a certificate asks of its chain.
class ChainCheck {
public:
    explicit ChainCheck(const TrustAnchors& anchors) : store_(X509_STORE_new()) {
        if (!store_) return;
        if (anchors.systemStore) X509_STORE_set_default_paths(store_.get());
        if (!anchors.extraPemFile.empty() && !loadPemFile(store_.get(), anchors.extraPemFile)) {
            store_.reset();
            return;
        }
        // A trusted publisher certificate is an anchor of its own, without its issuer.
        X509_STORE_set_flags(store_.get(), X509_V_FLAG_PARTIAL_CHAIN);
        if (holdsRevocationLists(store_.get())) {
            X509_STORE_set_flags(store_.get(), X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
            X509_STORE_set_verify_cb(store_.get(), revokedOnlyWhenListed);
        }
    }

    // Whether certificate chains to an anchor at time (now when none), every certificate of the
    // chain allowing the usage (an XKU_ bit). Says why not.
    Judgement check(X509* certificate, STACK_OF(X509) * untrusted, std::optional<std::time_t> time,
                    std::uint32_t usage) const {
        StoreCtxPtr ctx(X509_STORE_CTX_new());
        if (!store_ || !ctx || X509_STORE_CTX_init(ctx.get(), store_.get(), certificate, untrusted) != 1)
            return failed(Stage::Untrusted, kUntrusted);
        X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_ANY);
        if (time) X509_STORE_CTX_set_time(ctx.get(), 0, *time);
        if (X509_verify_cert(ctx.get()) != 1) {
            X509* failing = X509_STORE_CTX_get_current_cert(ctx.get());
            switch (X509_STORE_CTX_get_error(ctx.get())) {
                case X509_V_ERR_CERT_HAS_EXPIRED:
                    return failed(Stage::Expired, "证书已过期（有效期至 " + dayOf(X509_get0_notAfter(failing)) + "）");
                case X509_V_ERR_CERT_NOT_YET_VALID:
                    return failed(Stage::Expired, "证书尚未生效（生效日期 " + dayOf(X509_get0_notBefore(failing)) + "）");
                default:
                    return failed(Stage::Untrusted, kUntrusted);
            }
        }
        // A certificate limited to other uses, itself or through an issuer, does not serve.
        STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(ctx.get());
        for (int i = 0; i < sk_X509_num(chain); ++i) {
            X509* link = sk_X509_value(chain, i);
            if ((X509_get_extension_flags(link) & EXFLAG_XKUSAGE) &&
                !(X509_get_extended_key_usage(link) & (usage | XKU_ANYEKU)))
                return failed(Stage::Usage, kWrongPurpose);
        }
        if ((X509_get_extension_flags(certificate) & EXFLAG_KUSAGE) &&
            !(X509_get_key_usage(certificate) & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)))
            return failed(Stage::Usage, kWrongPurpose);
        return {Stage::Passed, {}};
    }

private:
    StorePtr store_;
};

// An RFC 3161 token over the signature value: its own signature, the imprint it stamps, and its
// signer's chain with the time-stamping usage at the stamped time. Returns the time. Tokens are
// CMS SignedData, and commercial authorities (Microsoft's among them) use CMS forms that the
// PKCS#7 parser does not read: certificate sets beyond plain certificates, signers named by
// their key identifier.
std::optional<std::time_t> rfc3161StampTime(std::string_view der, std::string_view signatureValue, PKCS7* signature,
                                            const ChainCheck& chains) {
    auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    CmsPtr token(d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(der.size())));
    if (!token || OBJ_obj2nid(CMS_get0_type(token.get())) != NID_pkcs7_signed ||
        OBJ_obj2nid(CMS_get0_eContentType(token.get())) != NID_id_smime_ct_TSTInfo ||
        sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(token.get())) != 1)
        return std::nullopt;
    // The signature's certificates may carry the TSA's, and its issuers.
    OwnedCertificatesPtr carried(CMS_get1_certs(token.get()));
    CertificatesPtr untrusted(sk_X509_new_null());
    if (!untrusted) return std::nullopt;
    for (const auto* stack : {static_cast<const STACK_OF(X509)*>(carried.get()), static_cast<const STACK_OF(X509)*>(signature->d.sign->cert)})
        for (int i = 0; i < sk_X509_num(stack); ++i) sk_X509_push(untrusted.get(), sk_X509_value(stack, i));
    BioPtr content(BIO_new(BIO_s_mem()));
    if (!content || CMS_verify(token.get(), untrusted.get(), nullptr, nullptr, content.get(),
                               CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1)
        return std::nullopt;
    const char* contentBytes = nullptr;
    const long contentSize = BIO_get_mem_data(content.get(), &contentBytes);
    auto* infoCursor = reinterpret_cast<const unsigned char*>(contentBytes);
    TstInfoPtr info(contentSize > 0 ? d2i_TS_TST_INFO(nullptr, &infoCursor, contentSize) : nullptr);
    if (!info) return std::nullopt;
    TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(info.get());
    const X509_ALGOR* algorithm = TS_MSG_IMPRINT_get_algo(imprint);
    const std::string expected = digestOf(EVP_get_digestbyobj(algorithm->algorithm), signatureValue);
    if (expected.empty() || expected != bytesOf(TS_MSG_IMPRINT_get_msg(imprint)))
        return std::nullopt;
    const auto time = secondsOf(TS_TST_INFO_get_time(info.get()));
    CertificatesPtr signers(CMS_get0_signers(token.get()));
    if (!time || !signers || sk_X509_num(signers.get()) != 1) return std::nullopt;
    if (chains.check(sk_X509_value(signers.get(), 0), untrusted.get(), time, XKU_TIMESTAMP).stage != Stage::Passed)
        return std::nullopt;
    return time;
}

// The older Authenticode countersignature: a signer info over the signature value, by a
// certificate carried in the signature, with the signing time as its stamp.
std::optional<std::time_t> countersignatureTime(std::string_view der, std::string_view signatureValue, PKCS7* signature,
                                                const ChainCheck& chains) {
    auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    SignerInfoPtr counter(d2i_PKCS7_SIGNER_INFO(nullptr, &cursor, static_cast<long>(der.size())));
    if (!counter || !counter->auth_attr) return std::nullopt;
    X509* certificate = X509_find_by_issuer_and_serial(signature->d.sign->cert, counter->issuer_and_serial->issuer,
                                                       counter->issuer_and_serial->serial);
    const EVP_MD* md = EVP_get_digestbyobj(counter->digest_alg->algorithm);
    ASN1_OCTET_STRING* stamped = PKCS7_digest_from_attributes(counter->auth_attr);
    const ASN1_TYPE* signingTime = PKCS7_get_signed_attribute(counter.get(), NID_pkcs9_signingTime);
    if (!certificate || !md || !stamped || !signingTime || digestOf(md, signatureValue) != bytesOf(stamped))
        return std::nullopt;
    unsigned char* attributes = nullptr;
    const int attributesSize = ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(counter->auth_attr), &attributes,
                                             ASN1_ITEM_rptr(PKCS7_ATTR_VERIFY));
    BytesPtr ownedAttributes(attributes);
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (attributesSize <= 0 || !ctx ||
        EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, X509_get0_pubkey(certificate)) != 1 ||
        EVP_DigestVerify(ctx.get(), ASN1_STRING_get0_data(counter->enc_digest),
                         static_cast<size_t>(ASN1_STRING_length(counter->enc_digest)), attributes,
                         static_cast<size_t>(attributesSize)) != 1)
        return std::nullopt;
    const auto time = signingTime->type == V_ASN1_UTCTIME || signingTime->type == V_ASN1_GENERALIZEDTIME
                          ? secondsOf(reinterpret_cast<const ASN1_TIME*>(signingTime->value.asn1_string))
                          : std::nullopt;
    if (!time || chains.check(certificate, signature->d.sign->cert, time, XKU_TIMESTAMP).stage != Stage::Passed)
        return std::nullopt;
    return time;
}

struct Stamp {
    bool present = false;
    std::optional<std::time_t> time;  // empty when present but invalid
};

Stamp stampOf(PKCS7* signature, PKCS7_SIGNER_INFO* signer, const ChainCheck& chains) {
    const std::string_view value = bytesOf(signer->enc_digest);
    if (const auto tokens = unsignedValues(signer, kRfc3161StampOid); !tokens.empty())
        return {true, rfc3161StampTime(tokens.front(), value, signature, chains)};
    if (const auto counters = unsignedValues(signer, kCountersignatureOid); !counters.empty())
        return {true, countersignatureTime(counters.front(), value, signature, chains)};
    return {};
}

// The file digest a signature signs, and the bytes it signs: the body of its
// SpcIndirectDataContent, whose second element is the file's DigestInfo.
struct IndirectData {
    std::string_view signedBytes;
    std::string fileDigest;
    const EVP_MD* md = nullptr;
};

std::optional<IndirectData> indirectDataOf(PKCS7* p7) {
    PKCS7* contents = p7->d.sign->contents;
    if (!contents || !hasOid(contents->type, kIndirectDataOid) || !contents->d.other ||
        contents->d.other->type != V_ASN1_SEQUENCE)
        return std::nullopt;
    const std::string_view indirect = bytesOf(contents->d.other->value.sequence);
    // The sequence's header, then its first element (the data's type and value), then the DigestInfo.
    auto* start = reinterpret_cast<const unsigned char*>(indirect.data());
    const unsigned char* cursor = start;
    long length = 0;
    int tag = 0, objectClass = 0;
    if (ASN1_get_object(&cursor, &length, &tag, &objectClass, static_cast<long>(indirect.size())) & 0x80) return std::nullopt;
    IndirectData data;
    data.signedBytes = indirect.substr(static_cast<size_t>(cursor - start), static_cast<size_t>(length));
    const unsigned char* element = cursor;
    if (ASN1_get_object(&cursor, &length, &tag, &objectClass, static_cast<long>(data.signedBytes.size())) & 0x80)
        return std::nullopt;
    cursor += length;
    const long rest = static_cast<long>(data.signedBytes.size()) - (cursor - element);
    SigPtr digestInfo(d2i_X509_SIG(nullptr, &cursor, rest));
    if (!digestInfo) return std::nullopt;
    const X509_ALGOR* algorithm = nullptr;
    const ASN1_OCTET_STRING* digest = nullptr;
    X509_SIG_get0(digestInfo.get(), &algorithm, &digest);
    const ASN1_OBJECT* algorithmObject = nullptr;
    X509_ALGOR_get0(&algorithmObject, nullptr, nullptr, algorithm);
    data.md = EVP_get_digestbyobj(algorithmObject);
    data.fileDigest = bytesOf(digest);
    return data;
}

bool signatureHolds(PKCS7* p7, std::string_view signedBytes) {
    // Read through a buffer: PKCS7_verify copies a bare memory BIO and, in OpenSSL 3.0, leaks the
    // copy when the signer's digest algorithm is unknown.
    BioPtr content(BIO_new(BIO_f_buffer()));
    BIO* bytes = BIO_new_mem_buf(signedBytes.data(), static_cast<int>(signedBytes.size()));
    if (content && bytes) BIO_push(content.get(), bytes);
    else BIO_free(bytes);
    return content && bytes && PKCS7_verify(p7, nullptr, nullptr, content.get(), nullptr, PKCS7_NOVERIFY) == 1;
}

Judgement better(Judgement a, Judgement b) { return b.stage > a.stage ? b : a; }

// The file's Authenticode digests, each hashed once from the file however many signatures ask.
class FileDigests {
public:
    FileDigests(int fd, const SignedPe& pe) : fd_(fd), pe_(pe) {}
    const std::string& of(const EVP_MD* md) {
        const auto found = digests_.find(md);
        if (found != digests_.end()) return found->second;
        return digests_.emplace(md, authenticodeDigest(fd_, pe_, md)).first->second;
    }

private:
    int fd_;
    const SignedPe& pe_;
    std::map<const EVP_MD*, std::string> digests_;
};

// One entry's signature. Only its primary signer decides, as WinVerifyTrust's default policy
// does: signatures nested in it are not judged (a trusted one does not vouch for an untrusted
// primary).
Judgement judgeSignature(std::string_view der, FileDigests& digests, const ChainCheck& chains) {
    auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    Pkcs7Ptr p7(d2i_PKCS7(nullptr, &cursor, static_cast<long>(der.size())));
    PKCS7_SIGNER_INFO* signer = p7 && PKCS7_type_is_signed(p7.get()) ? onlySigner(p7.get()) : nullptr;
    const auto indirect = signer ? indirectDataOf(p7.get()) : std::nullopt;
    if (!indirect) return failed(Stage::Format, kCorrupt);
    // Read before the content is compared, so that the stamp's parser meets every input (the
    // fuzz target's too); told only after the content and the signature.
    const Stamp stamp = stampOf(p7.get(), signer, chains);
    if (!indirect->md) return failed(Stage::Format, "不支持的签名摘要算法");
    const std::string& digest = digests.of(indirect->md);
    if (digest.empty() || digest != indirect->fileDigest) return failed(Stage::Content, "文件内容与签名不符（文件已被改动）");
    if (!signatureHolds(p7.get(), indirect->signedBytes)) return failed(Stage::Signature, "签名无效");
    CertificatesPtr signers(PKCS7_get0_signers(p7.get(), nullptr, 0));
    if (!signers || sk_X509_num(signers.get()) != 1) return failed(Stage::Signature, "签名无效");
    if (stamp.present && !stamp.time) return failed(Stage::Stamp, kBadStamp);
    X509* signerCertificate = sk_X509_value(signers.get(), 0);
    if (signsForItsLifetimeOnly(signerCertificate))
        return chains.check(signerCertificate, p7->d.sign->cert, std::nullopt, XKU_CODE_SIGN);
    return chains.check(signerCertificate, p7->d.sign->cert, stamp.time, XKU_CODE_SIGN);
}

}  // namespace

TrustVerdict checkAuthenticode(int fd, const TrustAnchors& anchors) {
    // The headers and the table first: a file that is no signed program is not hashed.
    std::string reason;
    const auto pe = readSignedPe(fd, &reason);
    if (!pe) return {false, reason};
    const ChainCheck chains(anchors);
    FileDigests digests(fd, *pe);
    Judgement best = failed(Stage::Format, kCorrupt);
    for (const std::string& der : pe->signatures) {
        best = better(best, judgeSignature(der, digests, chains));
        if (best.stage == Stage::Passed) return {true, {}};
    }
    return {false, best.reason};
}

}  // namespace korvana
