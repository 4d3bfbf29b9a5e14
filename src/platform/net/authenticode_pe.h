#pragma once
// The parts of a signed Windows program that Authenticode reads: where its certificate table
// lies, the PKCS#7 signatures in that table, and the file's digest as Windows computes it. The
// file is read by position: its headers and table first, then its bytes once, in a stream, for
// the digest, so that a large installer is judged in a small, fixed amount of memory.
#include <openssl/evp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

struct SignedPe {
    std::uint64_t checksumAt = 0;          // 4 bytes left out of the digest
    std::uint64_t certificateEntryAt = 0;  // the table's directory entry, 8 bytes left out
    std::uint64_t tableAt = 0;             // the certificate table: the file's last bytes, left out
    std::vector<std::string> signatures;   // the DER of each PKCS#7 entry, in table order
};

// Reads the headers and the certificate table of the regular file open at fd. On failure says
// why, in Chinese.
std::optional<SignedPe> readSignedPe(int fd, std::string* reason);

// The digest that a signature of the file signs; empty when md cannot be used or the file
// cannot be read.
std::string authenticodeDigest(int fd, const SignedPe& pe, const EVP_MD* md);

}  // namespace korvana
