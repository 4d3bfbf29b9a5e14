/*
 * Byte-level text helpers that keep no state between calls. A strict UTF-8 decoder, which measures
 * one character at a time, drives both the validity check and the escaping of control characters;
 * the case helpers fold bytes A to Z and leave multi-byte characters untouched. Trimming and
 * splitting return views into the caller's buffer, which must outlive them, while the other text
 * results are new strings.
 */
#include "platform/text/text.h"

#include <algorithm>

namespace korvana {
namespace {

// The bytes of the UTF-8 character that rest starts with (non-empty), 0 when it starts with none.
std::size_t utf8SequenceLength(std::string_view rest) {
    const auto c = static_cast<unsigned char>(rest[0]);
    if (c < 0x80) return 1;
    std::size_t extra;
    unsigned min;
    unsigned code;
    if ((c & 0xE0) == 0xC0) {
        extra = 1, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, min = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    // A character cut off by the end of the text counts as invalid, and the loop below never reads
    // past rest.
    if (extra >= rest.size()) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto cc = static_cast<unsigned char>(rest[k]);
        if ((cc & 0xC0) != 0x80) return 0;
        code = (code << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms, values past the Unicode range and surrogates: C0 80 decodes to 0,
    // below its minimum of 0x80, though its bits are well formed.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return extra + 1;
}

}  // namespace

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiLowerCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

// Folding never changes a length, so texts of different sizes can't be equal.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Carriage returns and line feeds are not blanks here and stay. A text of blanks alone ends up
// empty.
std::string_view trimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Empty lines in the middle are kept: "a\r\n\nb\n" gives "a", "" and "b". An empty text gives no
// lines at all.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // Without a final line feed, end is the text's size, so start passes it and the loop
        // stops.
        start = end + 1;
    }
    return lines;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t hit = text.find(from, pos);
        // An empty from would be found at every position without advancing; stopping here returns
        // the text unchanged. The search runs over the input, so a replacement that contains from
        // is not replaced again.
        if (from.empty() || hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceLength(text.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// The size of code picks one to four bytes: U+4E2D takes three, E4 B8 AD. Surrogates are not
// filtered out, and isValidUtf8 would reject the bytes they produce.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string escapedControls(std::string_view text, LineBreaks lineBreaks) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    const auto escape = [&](unsigned char byte) {
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 15];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            // A carriage return is escaped in both modes, as it could move the cursor back over
            // text already shown.
            const bool kept = lineBreaks == LineBreaks::Kept && (byte == '\n' || byte == '\t');
            if ((byte < 0x20 && !kept) || byte == 0x7f) escape(byte);
            else shown += text[i];
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(text.substr(i));
        // U+0080 to U+009F are encoded as C2 80 to C2 9F. Testing the length first makes reading
        // the second byte valid.
        const bool c1 = length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if (length == 0 || c1) {
            // An invalid sequence has length 0 but must still use up one byte, or the loop would
            // not advance.
            for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) escape(static_cast<unsigned char>(text[i + k]));
            i += std::max<std::size_t>(length, 1);
            continue;
        }
        shown.append(text.substr(i, length));
        i += length;
    }
    return shown;
}

std::string megabytesText(std::int64_t bytes) {
    constexpr std::int64_t kMegabyte = std::int64_t{1} << 20;
    // Adding the remainder's unit after the division avoids the overflow that rounding up
    // beforehand would cause near the largest value: 1048577 bytes give 1 + 1 = "2 MB".
    return std::to_string(bytes / kMegabyte + (bytes % kMegabyte > 0 ? 1 : 0)) + " MB";
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    // The separator goes before each item but the first, so one item stands alone and an empty
    // list gives an empty text.
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? std::string(separator) : std::string()) + items[i];
    return text;
}

}  // namespace korvana
