/*
 * Runs verifyAuthenticode on signed programs, on tampered copies and on certificate tables put
 * together by hand, and checks the verdict and often the text of its reason. The signed programs
 * come from a fixture shared by the whole run, so tests leave them alone and write altered bytes
 * to files in a temporary folder of their own. Most checks go through verify(), which names the
 * fixture's CA file as the anchor; others pass different anchors to show which certificate a
 * verdict rests on. Helpers call OpenSSL directly to move a time stamp between signatures and to
 * take out the certificates a signature carries.
 */
#include "platform/net/trust.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include "net/signing_fixture.h"
#include "platform/fs/files.h"
#include "platform/net/authenticode_pe.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

// The signature target with the unsigned attributes (the time stamp) of source: a stamp that
// is genuine but countersigns another signature.
std::string withStampOf(const std::string& target, const std::string& source) {
    const auto parse = [](const std::string& der) {
        // d2i_PKCS7 advances the pointer it is given, so it gets a local cursor.
        const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
        return d2i_PKCS7(nullptr, &cursor, static_cast<long>(der.size()));
    };
    PKCS7* to = parse(target);
    PKCS7* from = parse(source);
    std::string result;
    // If either input doesn't parse, the result stays empty; PKCS7_free below accepts null.
    if (to && from) {
        PKCS7_SIGNER_INFO* toSigner = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(to), 0);
        const PKCS7_SIGNER_INFO* fromSigner = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(from), 0);
        // Unsigned attributes aren't covered by the signer's signature, so replacing them leaves
        // that signature intact and only the stamp stops matching. The old stack is freed first,
        // and the new one is a deep copy because each PKCS7 frees its own attributes.
        sk_X509_ATTRIBUTE_pop_free(toSigner->unauth_attr, X509_ATTRIBUTE_free);
        toSigner->unauth_attr = sk_X509_ATTRIBUTE_deep_copy(fromSigner->unauth_attr, X509_ATTRIBUTE_dup, X509_ATTRIBUTE_free);
        // Given a null pointer, i2d_PKCS7 allocates the buffer itself, which is why it is released
        // with OPENSSL_free.
        unsigned char* der = nullptr;
        const int size = i2d_PKCS7(to, &der);
        if (size > 0) result.assign(reinterpret_cast<char*>(der), static_cast<size_t>(size));
        OPENSSL_free(der);
    }
    PKCS7_free(to);
    PKCS7_free(from);
    return result;
}

class TrustTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a fixture that could not be made
    // shows its own error instead of misleading verdicts.
    void SetUp() override { ASSERT_EQ(fixture.error, "") << "signing fixture"; }
    // A copy with one byte changed; a negative offset counts from the end.
    std::filesystem::path copyWith(const std::filesystem::path& from, long offset, char xorMask) {
        std::string bytes = test::readBytes(from);
        // In a file of 1000 bytes, -40 means index 960. The offset must lie inside the file.
        const size_t at = offset >= 0 ? static_cast<size_t>(offset) : bytes.size() - static_cast<size_t>(-offset);
        // XOR with a non-zero mask changes the byte whatever its value was, which writing a fixed
        // value would not ensure.
        bytes[at] = static_cast<char>(bytes[at] ^ xorMask);
        return file(bytes);
    }
    std::filesystem::path file(const std::string& bytes) {
        // The counter gives each call a new name, so a table of cases can hold several files at
        // once without one overwriting another.
        const auto path = dir / ("file" + std::to_string(++files) + ".exe");
        test::writeBytes(path, bytes);
        return path;
    }
    TrustVerdict verify(const std::filesystem::path& exe) { return verifyAuthenticode(exe, TrustAnchors{true, fixture.caPem}); }

    const test::SigningFixture& fixture = test::signingFixture();
    test::TempDir dir;
    int files = 0;
};

TEST_F(TrustTest, AcceptsAProgramSignedByATrustedPublisher) {
    // The anchor may be the CA that issued the publisher's certificate or that certificate itself.
    for (const auto& anchor : {fixture.caPem, fixture.publisherPem}) {
        const TrustVerdict verdict = verifyAuthenticode(fixture.signedExe, TrustAnchors{true, anchor});
        EXPECT_TRUE(verdict.valid) << anchor << ": " << verdict.reason;
    }
}

TEST_F(TrustTest, JudgesSignaturesAndTimeStampsAsWindowsDoes) {
    struct Case {
        const char* name;
        std::filesystem::path exe;
        const char* reason;  // nullptr: accepted
    };
    // Bare signatures, to be put back into the minimal program below in other combinations and
    // orders.
    const std::string stampedSignature = test::extractedSignature(fixture.stampedExe);
    const std::string expiredSignature = test::extractedSignature(fixture.expiredExe);
    const std::string strangerSignature = test::extractedSignature(fixture.strangerSignedExe);
    const std::string cmsStampedSignature = test::extractedSignature(fixture.cmsStampedExe);
    const std::string program = test::minimalPeProgram();
    std::string changedStamp = test::readBytes(fixture.stampedExe);
    // The stamped time inside the token, 2020-06-01, moved a decade on.
    const size_t stampedTime = changedStamp.rfind("20200601000000Z");
    // Without this stop, a missing time would make the index below meaningless.
    ASSERT_NE(stampedTime, std::string::npos);
    // The third digit turns 2020 into 2030. The length stays the same, so the DER around it still
    // parses and the refusal comes from the changed content.
    changedStamp[stampedTime + 2] = '3';
    // Cases built with withCertificateTable share one program, and the accepted ones show that its
    // digest fits the extracted signatures. The refused ones therefore fail through the signature,
    // its stamp or the table layout.
    const std::vector<Case> cases = {
        {"expired signer without a stamp", fixture.expiredExe, "证书已过期（有效期至 2021-01-01）"},
        {"expired signer stamped inside its validity", fixture.stampedExe, nullptr},
        {"stamped after the signer expired", fixture.lateStampedExe, "证书已过期（有效期至 2021-01-01）"},
        {"stamped inside its validity, but for lifetime signing", fixture.lifetimeStampedExe,
         "证书已过期（有效期至 2021-01-01）"},
        {"stamp by a TSA whose issuer is for code signing only", fixture.narrowTsaStampedExe, "时间戳无效"},
        {"stamp of another signature", file(test::withCertificateTable(program, {withStampOf(expiredSignature, stampedSignature)})),
         "时间戳无效"},
        {"stamp with a changed time", file(changedStamp), "时间戳无效"},
        {"two table entries, the second valid",
         file(test::withCertificateTable(program, {strangerSignature, stampedSignature})), nullptr},
        {"two table entries, the first valid",
         file(test::withCertificateTable(program, {stampedSignature, strangerSignature})), nullptr},
        {"two table entries, neither valid: the one that came closest speaks",
         file(test::withCertificateTable(program, {strangerSignature, expiredSignature})), "证书已过期"},
        // Only the primary signature decides, as WinVerifyTrust's default policy does.
        {"a stranger's signature with the publisher's nested", fixture.nestedExe, "签名者不受信任"},
        {"the publisher's signature with a stranger's nested", fixture.strangerNestedExe, nullptr},
        {"stamped before the signer's certificate was valid", fixture.notYetValidStampedExe,
         "证书尚未生效（生效日期 2021-01-01）"},
        {"an RFC 3161 token in CMS form", fixture.cmsStampedExe, nullptr},
        {"an RFC 3161 token in CMS form of another signature",
         file(test::withCertificateTable(program, {withStampOf(expiredSignature, cmsStampedSignature)})), "时间戳无效"},
        {"countersigned the older way by the TSA", fixture.legacyStampedExe, nullptr},
        {"countersigned the older way by a certificate not for time stamping", fixture.legacyPublisherStampExe,
         "时间戳无效"},
        {"countersigned the older way after the signer expired", fixture.legacyExpiredExe, "证书已过期"},
        {"unsigned", fixture.unsignedExe, "程序没有数字签名"},
        {"untrusted signer", fixture.strangerSignedExe, "签名者不受信任"},
        {"certificate for e-mail only", fixture.emailSignedExe, "证书用途不符"},
        {"bytes after the certificate table", file(test::readBytes(fixture.signedExe) + "appended"), "签名数据损坏"},
        {"non-zero bytes after the signature inside its entry",
         file(test::withCertificateTable(program, {stampedSignature + "x"})), "签名数据损坏"},
    };
    for (const auto& c : cases) {
        const TrustVerdict verdict = verify(c.exe);
        if (!c.reason) {
            EXPECT_TRUE(verdict.valid) << c.name << ": " << verdict.reason;
            continue;
        }
        EXPECT_FALSE(verdict.valid) << c.name;
        // The expected text need only occur in the reason, so some cases leave out the date that
        // follows it.
        EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << c.name << ": " << verdict.reason;
    }
}

TEST_F(TrustTest, ACertificateOnTheCasRevocationListIsNotTrusted) {
    const TrustAnchors withRevocations{true, fixture.caWithRevocationsPem};
    const TrustVerdict revoked = verifyAuthenticode(fixture.revokedExe, withRevocations);
    EXPECT_FALSE(revoked.valid);
    // A revoked publisher gets the same reason as a stranger; the text doesn't mention revocation.
    EXPECT_EQ(revoked.reason, "签名者不受信任");
    // The same program passes with the CA alone, which proves that the refusal above comes from
    // the list.
    EXPECT_TRUE(verify(fixture.revokedExe).valid) << "without the list it is not known to be revoked";
    // The list revokes only what it lists, also at a stamped time before it was issued.
    for (const auto& exe : {fixture.signedExe, fixture.stampedExe})
        EXPECT_TRUE(verifyAuthenticode(exe, withRevocations).valid) << exe;
}

// The offsets follow the layout of the minimal program: its optional header starts at 0x58, so the
// checksum, 64 bytes into it, is at 0x98. A new layout of that program needs new offsets here.
TEST_F(TrustTest, AnyChangedByteOfTheSignedContentIsRefused) {
    // DOS header, PE header, optional header, section table, code and its last byte.
    for (const long at : {0x02L, 0x3CL, 0x46L, 0x60L, 0xB4L, 0x138L, 0x200L, 0x3FFL}) {
        // The mask flips a single bit. The reason is only required to exist, because damage to a
        // header can be refused before any digest is compared.
        const TrustVerdict verdict = verify(copyWith(fixture.stampedExe, at, 0x01));
        EXPECT_FALSE(verdict.valid) << std::hex << at;
        EXPECT_FALSE(verdict.reason.empty()) << std::hex << at;
    }
    // The checksum is left out of the digest, as Windows leaves it out.
    EXPECT_TRUE(verify(copyWith(fixture.stampedExe, 0x58 + 64, 0x01)).valid);
    // 0x240 lies in the code, so the headers still parse and the digest comparison must be what
    // refuses the file.
    const TrustVerdict changedCode = verify(copyWith(fixture.signedExe, 0x240, 0x01));
    EXPECT_EQ(changedCode.reason, "文件内容与签名不符（文件已被改动）");
}

// The file is hashed in blocks of 1 MiB: a change in any of them, or at their seams, is seen.
TEST_F(TrustTest, AChangedByteAnywhereInALargeProgramIsRefused) {
    // The unchanged program must pass first, or the refusals below would prove nothing about the
    // changed byte.
    EXPECT_TRUE(verify(fixture.largeSignedExe).valid);
    // These are the last byte of the first block, the first byte of the second, one inside the
    // third and one in the fourth. The last exists because the program's own 1024 bytes come
    // before the 3 MiB of data.
    for (const long at : {(1L << 20) - 1, 1L << 20, (2L << 20) + 777, (3L << 20) + 1000}) {
        const TrustVerdict verdict = verify(copyWith(fixture.largeSignedExe, at, 0x10));
        EXPECT_EQ(verdict.reason, "文件内容与签名不符（文件已被改动）") << at;
    }
}

TEST_F(TrustTest, RefusesAChangedSignatureBlock) {
    // The signature value lies near the end of the PKCS#7 block at the end of the file.
    const auto changed = copyWith(fixture.signedExe, -40, 0x5A);
    // Only the verdict is checked, since the reason depends on which part of the signature block
    // the byte belongs to.
    EXPECT_FALSE(verify(changed).valid);
}

TEST_F(TrustTest, JudgesTheOpenFileNotWhatItsPathNamesLater) {
    const auto path = dir / "installer.exe";
    test::writeBytes(path, test::readBytes(fixture.signedExe));
    // Opened before the swap, so the descriptor stays tied to the publisher's file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    test::writeBytes(dir / "other.exe", test::readBytes(fixture.strangerSignedExe));
    // rename puts another file under the name. Writing to the path instead would change the very
    // file that the descriptor has open.
    std::filesystem::rename(dir / "other.exe", path);
    EXPECT_TRUE(verifyAuthenticode(fd, TrustAnchors{true, fixture.caPem}).valid);
    EXPECT_FALSE(verify(path).valid);
    ::close(fd);
}

TEST_F(TrustTest, RefusesWhatIsNotAWindowsProgram) {
    const std::string signedBytes = test::readBytes(fixture.signedExe);
    // The cut at 0x90 falls inside the optional header; dropping the last 16 bytes leaves a
    // certificate table that claims more than the file holds.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"text", "just some text, not a program"},
        {"empty", ""},
        {"cut", signedBytes.substr(0, 0x90)},
        {"table beyond the end", signedBytes.substr(0, signedBytes.size() - 16)},
    };
    for (const auto& [name, bytes] : files) {
        const TrustVerdict verdict = verify(file(bytes));
        EXPECT_FALSE(verdict.valid) << name;
        EXPECT_FALSE(verdict.reason.empty()) << name;
    }
    // A file that can't be opened gives a refusal, not an exception.
    EXPECT_FALSE(verifyAuthenticode(dir / "missing.exe", TrustAnchors{}).valid);
}

TEST_F(TrustTest, ATrustedCertificateFileThatIsAFifoIsRefusedWithoutWaiting) {
    const std::filesystem::path fifo = dir / "trusted.pem";
    // If the FIFO were not made, the refusal below would only show that a missing certificate file
    // is refused.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Read as a file, the FIFO would wait for a writer for ever: the test would not end.
    const TrustVerdict verdict = verifyAuthenticode(fixture.signedExe, TrustAnchors{false, fifo});
    EXPECT_FALSE(verdict.valid);
    // The same certificates as a regular file are taken.
    EXPECT_TRUE(verifyAuthenticode(fixture.signedExe, TrustAnchors{false, fixture.caPem}).valid);
}

// The certificates of a signature (from) and of the RFC 3161 token in its unsigned attributes
// (from the token), as PEM.
struct CarriedCertificates {
    // Kept apart so that a test can trust either set alone, or both by joining the two texts.
    std::string signature, token;
};

CarriedCertificates carriedCertificates(const std::string& der) {
    CarriedCertificates pem;
    const auto append = [](std::string& to, STACK_OF(X509) * certificates) {
        BIO* bio = BIO_new(BIO_s_mem());
        // sk_X509_num gives -1 for a null stack, so a token that doesn't parse adds no
        // certificates.
        for (int i = 0; i < sk_X509_num(certificates); ++i) PEM_write_bio_X509(bio, sk_X509_value(certificates, i));
        char* text = nullptr;
        const long size = BIO_get_mem_data(bio, &text);
        // text points into the BIO's own memory and must be copied before BIO_free.
        to.append(text, static_cast<size_t>(size));
        BIO_free(bio);
    };
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    PKCS7* p7 = d2i_PKCS7(nullptr, &cursor, static_cast<long>(der.size()));
    if (!p7) return pem;
    append(pem.signature, p7->d.sign->cert);
    PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(p7), 0);
    // PKCS7_get_attribute searches the unsigned attributes. What it returns still belongs to p7,
    // so it isn't freed here and must be used before PKCS7_free.
    const ASN1_TYPE* token = PKCS7_get_attribute(signer, OBJ_txt2nid("1.3.6.1.4.1.311.3.3.1"));
    if (token && token->type == V_ASN1_SEQUENCE) {
        const unsigned char* tokenCursor = ASN1_STRING_get0_data(token->value.sequence);
        // Read as CMS because this also takes tokens that name their signer by key identifier.
        CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &tokenCursor, ASN1_STRING_length(token->value.sequence));
        STACK_OF(X509)* certificates = cms ? CMS_get1_certs(cms) : nullptr;
        append(pem.token, certificates);
        // CMS_get1_certs hands out its own references, so both the stack and its certificates are
        // released here, unlike the signature's stack above, which p7 owns.
        sk_X509_pop_free(certificates, X509_free);
        CMS_ContentInfo_free(cms);
    }
    PKCS7_free(p7);
    return pem;
}

// Debian's shim, signed by Microsoft and stamped by Microsoft's time-stamping service; its
// signer's certificate is valid for a few months only, so it holds only by its stamp.
TEST_F(TrustTest, JudgesMicrosoftsSignatureAndTimeStampOnARealProgram) {
    const std::filesystem::path shim = "/usr/lib/shim/shimx64.efi.signed";
    // A machine without the package skips the test instead of failing it.
    if (!std::filesystem::exists(shim)) GTEST_SKIP() << shim << " is missing: install shim-signed (tools/deps.sh)";
    const UniqueFd fd(::open(shim.c_str(), O_RDONLY | O_CLOEXEC));
    std::string reason;
    const auto pe = readSignedPe(fd.get(), &reason);
    ASSERT_TRUE(pe) << reason;
    // The first signature is taken because it is the one that decides the verdict.
    const CarriedCertificates carried = carriedCertificates(pe->signatures.front());
    ASSERT_FALSE(carried.signature.empty());
    ASSERT_FALSE(carried.token.empty()) << "the first signature carries no RFC 3161 token";
    // Both sets are trusted first and then each alone, so each refusal has to name the side whose
    // certificates were left out.
    const struct {
        const char* name;
        std::string trusted;
        const char* reason;  // nullptr: accepted
    } cases[] = {
        {"the signer's and the TSA's certificates trusted", carried.signature + carried.token, nullptr},
        {"the TSA's not trusted", carried.signature, "时间戳无效"},
        {"the signer's not trusted", carried.token, "签名者不受信任"},
    };
    for (const auto& c : cases) {
        // One path serves all cases: each overwrites the file before verifyAuthenticode is called
        // with it.
        const auto trusted = dir / "trusted.pem";
        test::writeBytes(trusted, c.trusted);
        const TrustVerdict verdict = verifyAuthenticode(shim, TrustAnchors{false, trusted});
        if (!c.reason) {
            EXPECT_TRUE(verdict.valid) << c.name << ": " << verdict.reason;
            continue;
        }
        EXPECT_FALSE(verdict.valid) << c.name;
        EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << c.name << ": " << verdict.reason;
    }
}

}  // namespace
}  // namespace korvana
