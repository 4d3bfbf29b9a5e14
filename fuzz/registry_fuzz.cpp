// system.reg texts of a Wine prefix.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/wine/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The view carries its length, so zero bytes stay part of the text. Both results are dropped:
    // only a crash or sanitizer report counts.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)korvana::findRegistryValue(text, "SOFTWARE\\Tencent\\LOL", "InstallPath");
    (void)korvana::findRegistryValue(text, "SOFTWARE\\Wow6432Node\\Tencent\\LOL", "InstallPath");
    return 0;
}
