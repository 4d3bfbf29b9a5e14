#pragma once
// Authenticode verification of a Windows executable as Windows judges it: the primary signature
// of each entry of the PE certificate table (signatures nested in it decide nothing), the file's
// Authenticode digest, the PKCS#7 signature, a time stamp (an RFC 3161 token or the older
// countersignature), and the chain to trusted certificates at the stamped time (else now).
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

// Verifies the file open at fd (in the network helper, which reads it as its input), by position: the bytes judged are the bytes of that file,
// whatever its path names meanwhile. Its headers are checked before its bytes are hashed, in a
// stream: memory stays small whatever the file's size.
TrustVerdict verifyAuthenticode(int fd, const TrustAnchors& anchors);
TrustVerdict verifyAuthenticode(const std::filesystem::path& exe, const TrustAnchors& anchors);

}  // namespace korvana
