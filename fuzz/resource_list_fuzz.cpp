// The game's resource list: the first line of the input is the entry taken out of the rest.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/resource_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view entry = input.substr(0, newline);
    const std::string_view list = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    const std::string removed = korvana::removeEntryLines(list, entry);
    if (removed.size() > list.size()) __builtin_trap();  // removing never adds bytes
    (void)korvana::squeezeBlankLineText(removed);
    return 0;
}
