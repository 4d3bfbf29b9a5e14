// An installer as downloaded: the PE headers, the certificate table and the PKCS#7 signature.
#include <cstddef>
#include <cstdint>

#include "fuzz_folder.h"
#include "platform/fs/files.h"
#include "platform/net/authenticode_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto exe = fuzzFolder() / "installer.exe";
    writeInput(exe, data, size);
    // No trust anchors: the reader and the signature parser run, the chain check fails fast.
    const korvana::UniqueFd fd = korvana::openRegularFile(exe, nullptr);
    const auto verdict = korvana::checkAuthenticode(fd.get(), korvana::TrustAnchors{false, {}});
    if (verdict.valid) __builtin_trap();
    return 0;
}
