#include "platform/text/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace korvana {
namespace {

// A conversion opened once per thread and direction: opening one costs more than converting a
// line, and an INI file converts every line.
class Conversion {
public:
    Conversion(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Conversion() {
        if (opened()) iconv_close(cd_);
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    bool opened() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t descriptor() const { return cd_; }

private:
    iconv_t cd_;
};

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::optional<std::string> convert(const Conversion& conversion, std::string_view input) {
    // Each code page here is ASCII below 0x80.
    if (isAscii(input)) return std::string(input);
    if (!conversion.opened()) return std::nullopt;
    iconv_t raw = conversion.descriptor();
    iconv(raw, nullptr, nullptr, nullptr, nullptr);  // the state a failed conversion may have left
    std::string out;
    out.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    size_t produced = 0;
    while (true) {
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
    thread_local const Conversion conversion("CP936", "UTF-8");
    return convert(conversion, utf8);
}

std::optional<std::string> gbkToUtf8Strict(std::string_view gbk) {
    thread_local const Conversion conversion("UTF-8", "CP936");
    return convert(conversion, gbk);
}

std::optional<std::string> big5ToUtf8Strict(std::string_view big5) {
    thread_local const Conversion conversion("UTF-8", "CP950");
    return convert(conversion, big5);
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
