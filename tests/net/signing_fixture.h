#pragma once
// Authenticode fixtures made once per test run with openssl and osslsigncode: a tiny PE program,
// a test CA (valid since 2015) with a code-signing publisher, a publisher whose certificate
// expired long ago, time-stamping authorities, a stranger's self-signed certificate, and
// programs signed and countersigned by each.
#include <filesystem>
#include <string>
#include <vector>

namespace korvana::test {

struct SigningFixture {
    std::filesystem::path folder;
    std::filesystem::path unsignedExe;
    std::filesystem::path signedExe;          // by the publisher, whose CA is caPem
    std::filesystem::path largeSignedExe;     // 3 MiB of data after the program, by the publisher
    std::filesystem::path strangerSignedExe;  // by a self-signed stranger
    std::filesystem::path emailSignedExe;     // by a certificate meant for e-mail only
    std::filesystem::path nestedExe;          // by the stranger, with the publisher's signature nested
    std::filesystem::path strangerNestedExe;  // by the publisher, with the stranger's signature nested
    // By the publisher, with an RFC 3161 token made now by `openssl ts` and signed again in CMS
    // form (the TSA named by its key identifier), which PKCS#7 parsers do not read:
    std::filesystem::path cmsStampedExe;
    // By a publisher certificate valid during 2020 only, signed on 2020-06-01:
    std::filesystem::path expiredExe;           // without a time stamp
    std::filesystem::path stampedExe;           // stamped on 2020-06-01 by the test TSA
    std::filesystem::path lateStampedExe;       // stamped on 2022-06-01, after the certificate expired
    std::filesystem::path lifetimeStampedExe;   // stamped on 2020-06-01, the certificate for lifetime signing
    std::filesystem::path narrowTsaStampedExe;  // stamped by a TSA whose issuer is for code signing only
    std::filesystem::path notYetValidStampedExe;  // stamped on 2020-06-01, the certificate valid from 2021
    // Countersigned now in the older Authenticode way by a local time-stamping server:
    std::filesystem::path legacyStampedExe;        // signed by the publisher, countersigned by the TSA
    std::filesystem::path legacyPublisherStampExe;  // countersigned by the publisher's certificate
    std::filesystem::path legacyExpiredExe;        // signed by the expired publisher
    std::filesystem::path revokedExe;  // by a publisher whose certificate the CA has revoked
    std::filesystem::path caPem;
    std::filesystem::path caWithRevocationsPem;  // caPem and the CA's revocation list
    std::filesystem::path publisherPem;
    std::string error;  // why the fixture could not be made; empty when it was
};

// Made on first use and kept until the test program ends.
const SigningFixture& signingFixture();

// The bytes of a minimal valid 32-bit PE program.
std::string minimalPeProgram();

// The DER of the (first) signature of a signed program, as osslsigncode extracts it.
std::string extractedSignature(const std::filesystem::path& exe);

// program (unsigned) with a certificate table of one entry per signature, laid out as
// signing tools lay it out: 8-byte aligned entries at the end of the file.
std::string withCertificateTable(std::string program, const std::vector<std::string>& signatures);

}  // namespace korvana::test
