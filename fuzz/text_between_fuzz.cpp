// Text between two markers of a page: the input is "left\0right\0page".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/text_extract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Takes the text up to the next zero byte and drops that byte too. Without one it takes all
    // that is left, so the later parts are empty.
    const auto cut = [&input] {
        const std::size_t at = input.find('\0');
        const std::string_view part = input.substr(0, at);
        input.remove_prefix(at == std::string_view::npos ? input.size() : at + 1);
        return part;
    };
    // The order matters: each cut shortens input, and what remains after two is the page.
    const std::string_view left = cut();
    const std::string_view right = cut();
    for (const bool ignoreCase : {false, true})
        for (const int start : {0, 1, 7}) (void)korvana::textBetween(input, left, right, ignoreCase, start);
    return 0;
}
