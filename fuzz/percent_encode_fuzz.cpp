// A player's name as typed, percent-encoded in GBK for the query address.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/player_query.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)korvana::percentEncodeGbk(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
