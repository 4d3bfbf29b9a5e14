#pragma once
// Authenticode verification of a Windows executable as Windows judges it: every signature of the
// PE certificate table (and those nested in them), the file's Authenticode digest, the PKCS#7
// signature, a countersigned time stamp, and the chain to trusted certificates at the stamped
// time (else now).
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

// Verifies the file open at fd, read from its start: the bytes judged are the bytes of that
// file, whatever its path names meanwhile.
TrustVerdict verifyAuthenticode(int fd, const TrustAnchors& anchors);
TrustVerdict verifyAuthenticode(const std::filesystem::path& exe, const TrustAnchors& anchors);

}  // namespace korvana
