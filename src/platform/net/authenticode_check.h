#pragma once
// The signature check itself, on OpenSSL: the network helper program runs it (and the fuzz
// target), so that the program that asks never loads OpenSSL.
#include "platform/net/trust.h"

namespace korvana {

// As verifyAuthenticode, in this process.
TrustVerdict checkAuthenticode(int fd, const TrustAnchors& anchors);

}  // namespace korvana
