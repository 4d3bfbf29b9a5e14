#include "platform/trust.h"

#include <gtest/gtest.h>

#include "net/signing_fixture.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

class TrustTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(fixture.error, "") << "signing fixture"; }
    // A copy with one byte changed; a negative offset counts from the end.
    std::filesystem::path copyWith(const std::filesystem::path& from, long offset, char xorMask) {
        std::string bytes = test::readBytes(from);
        const size_t at = offset >= 0 ? static_cast<size_t>(offset) : bytes.size() - static_cast<size_t>(-offset);
        bytes[at] = static_cast<char>(bytes[at] ^ xorMask);
        const auto to = dir / "changed.exe";
        test::writeBytes(to, bytes);
        return to;
    }
    const test::SigningFixture& fixture = test::signingFixture();
    test::TempDir dir;
};

TEST_F(TrustTest, AcceptsAProgramSignedByATrustedPublisher) {
    for (const auto& anchor : {fixture.caPem, fixture.publisherPem}) {
        const TrustVerdict verdict = verifyAuthenticode(fixture.signedExe, TrustAnchors{true, anchor});
        EXPECT_TRUE(verdict.valid) << anchor << ": " << verdict.reason;
    }
}

TEST_F(TrustTest, RefusesEverythingElseWithItsReason) {
    struct Case {
        const char* name;
        std::filesystem::path exe;
        std::filesystem::path anchor;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"unsigned", fixture.unsignedExe, fixture.caPem, "程序没有数字签名"},
        {"untrusted signer", fixture.strangerSignedExe, fixture.caPem, "签名者不受信任"},
        {"publisher's CA not given", fixture.signedExe, {}, "签名者不受信任"},
        {"certificate for e-mail only", fixture.emailSignedExe, fixture.caPem, "签名者不受信任"},
        {"changed code", copyWith(fixture.signedExe, 0x240, 0x01), fixture.caPem, "文件内容与签名不符"},
    };
    for (const auto& c : cases) {
        const TrustVerdict verdict = verifyAuthenticode(c.exe, TrustAnchors{true, c.anchor});
        EXPECT_FALSE(verdict.valid) << c.name;
        EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << c.name << ": " << verdict.reason;
    }
}

TEST_F(TrustTest, RefusesAChangedSignatureBlock) {
    // The signature value lies near the end of the PKCS#7 block at the end of the file.
    const auto changed = copyWith(fixture.signedExe, -40, 0x5A);
    EXPECT_FALSE(verifyAuthenticode(changed, TrustAnchors{true, fixture.caPem}).valid);
}

TEST_F(TrustTest, RefusesWhatIsNotAWindowsProgram) {
    const std::string signedBytes = test::readBytes(fixture.signedExe);
    const std::vector<std::pair<const char*, std::string>> files = {
        {"text", "just some text, not a program"},
        {"empty", ""},
        {"cut", signedBytes.substr(0, 0x90)},
        {"table beyond the end", signedBytes.substr(0, signedBytes.size() - 16)},
    };
    for (const auto& [name, bytes] : files) {
        test::writeBytes(dir / "file.exe", bytes);
        const TrustVerdict verdict = verifyAuthenticode(dir / "file.exe", TrustAnchors{true, fixture.caPem});
        EXPECT_FALSE(verdict.valid) << name;
        EXPECT_FALSE(verdict.reason.empty()) << name;
    }
    EXPECT_FALSE(verifyAuthenticode(dir / "missing.exe", TrustAnchors{}).valid);
}

}  // namespace
}  // namespace korvana
