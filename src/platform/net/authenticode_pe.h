#pragma once
// The parts of a signed Windows program that Authenticode reads: where its certificate table
// lies, the PKCS#7 signatures in that table, and the file's digest as Windows computes it.
#include <openssl/evp.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

struct SignedPe {
    size_t checksumAt = 0;          // 4 bytes left out of the digest
    size_t certificateEntryAt = 0;  // the table's directory entry, 8 bytes left out
    size_t tableAt = 0;             // the certificate table: the file's last bytes, left out
    std::vector<std::string_view> signatures;  // the DER of each PKCS#7 entry, in table order
};

// Reads the headers and the certificate table. On failure says why, in Chinese.
std::optional<SignedPe> readSignedPe(std::string_view file, std::string* reason);

// The digest that a signature of the file signs; empty when md cannot be used.
std::string authenticodeDigest(std::string_view file, const SignedPe& pe, const EVP_MD* md);

}  // namespace korvana
