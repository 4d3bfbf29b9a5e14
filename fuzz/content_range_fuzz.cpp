// A server's Content-Range header value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/download_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto range = korvana::parseContentRange(std::string_view(reinterpret_cast<const char*>(data), size));
    // A refused header is a normal end. An accepted one must hold no negative number, or the trap
    // reports the input.
    if (range && (range->first < 0 || range->last < 0 || range->total < 0)) __builtin_trap();
    return 0;
}
