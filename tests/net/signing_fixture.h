#pragma once
// Authenticode fixtures made once per test run: a tiny PE program, a test CA with a code-signing
// publisher, a stranger's self-signed certificate, and programs signed by each with osslsigncode.
#include <filesystem>
#include <string>

namespace korvana::test {

struct SigningFixture {
    std::filesystem::path folder;
    std::filesystem::path unsignedExe;
    std::filesystem::path signedExe;          // by the publisher, whose CA is caPem
    std::filesystem::path strangerSignedExe;  // by a self-signed stranger
    std::filesystem::path emailSignedExe;     // by a CA certificate meant for e-mail only
    std::filesystem::path caPem;
    std::filesystem::path publisherPem;
    std::string error;  // why the fixture could not be made; empty when it was
};

// Made on first use and kept until the test program ends.
const SigningFixture& signingFixture();

// The bytes of a minimal valid 32-bit PE program.
std::string minimalPeProgram();

}  // namespace korvana::test
