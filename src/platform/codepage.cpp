/*
 * Converts between UTF-8 and the Chinese code pages through one iconv loop that is strict: a
 * character that cannot be converted fails the whole text with nullopt. Each call opens and closes
 * its own converter, so calls share no state. The full-width folding stands apart, works on the
 * UTF-8 bytes directly and has no failure result.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace korvana {
namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

std::optional<std::string> convert(const char* to, const char* from, std::string_view input) {
    iconv_t raw = iconv_open(to, from);
    // iconv_open reports failure as -1, not null, so this is tested before the unique_ptr takes
    // the handle and would close it.
    if (raw == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::unique_ptr<void, IconvCloser> cd(raw);
    std::string out;
    // Enough for two-byte characters that become three, but not for every text: 100 euro signs
    // (0x80) need 300 UTF-8 bytes, the buffer has 216, and E2BIG doubles it to 432.
    out.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    size_t produced = 0;
    while (true) {
        // Taken afresh on each pass, because a resize can move the buffer; in and inLeft keep
        // their place, so converted input is not read twice.
        char* outPtr = out.data() + produced;
        size_t outLeft = out.size() - produced;
        const size_t rc = iconv(raw, inLeft ? &in : nullptr, &inLeft, &outPtr, &outLeft);
        produced = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        return std::nullopt;  // EILSEQ or EINVAL: not representable or truncated
    }
    out.resize(produced);
    return out;
}

}  // namespace

// CP936 is GBK with the euro sign at 0x80, as the game's platform has it.
std::optional<std::string> utf8ToGbkStrict(std::string_view utf8) {
    return convert("CP936", "UTF-8", utf8);
}

std::optional<std::string> gbkToUtf8Strict(std::string_view gbk) {
    return convert("UTF-8", "CP936", gbk);
}

std::optional<std::string> big5ToUtf8Strict(std::string_view big5) {
    return convert("UTF-8", "CP950", big5);
}

std::string fullWidthToHalfWidth(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Full-width forms and the ideographic space are all three-byte sequences.
        if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
            const char32_t code = (char32_t(c & 0x0F) << 12) |
                                  (char32_t(static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6) |
                                  char32_t(static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
            // These forms mirror ASCII 0x21 to 0x7E in order: EF BC A1 is U+FF21, and 0xFF21 -
            // 0xFF01 + 0x21 gives 0x41, "A".
            if (code >= 0xFF01 && code <= 0xFF5E) {
                out.push_back(static_cast<char>(code - 0xFF01 + 0x21));
                i += 3;
                continue;
            }
            if (code == 0x3000) {
                out.push_back(' ');
                i += 3;
                continue;
            }
        }
        out.push_back(utf8[i]);
        ++i;
    }
    return out;
}

}  // namespace korvana
