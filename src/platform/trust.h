#pragma once
// Authenticode verification of a Windows executable: the PE certificate table, the file's
// Authenticode digest, the PKCS#7 signature and its chain to trusted certificates.
#include <filesystem>
#include <string>

namespace korvana {

struct TrustVerdict {
    bool valid = false;
    std::string reason;  // why not, in Chinese
};

struct TrustAnchors {
    bool systemStore = true;              // the system's CA certificates
    std::filesystem::path extraPemFile;   // publisher or CA certificates trusted as well; may be empty
};

TrustVerdict verifyAuthenticode(const std::filesystem::path& exe, const TrustAnchors& anchors);

}  // namespace korvana
