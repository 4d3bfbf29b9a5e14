/*
 * Builds JSON by appending to one string. jsonString turns raw bytes into a quoted literal, one
 * UTF-8 character at a time; the writer passes names and string values through it, while a stack
 * with one flag per open bracket decides where commas go. Nesting is not checked, so calls must
 * come in a valid order: a key before each object member, an end for each begin.
 */
#include "platform/text/json.h"

#include "platform/text/text.h"

namespace korvana {
namespace {

// Writes exactly four hex digits, so code must not exceed 0xffff; the highest one passed here is
// 0xdcff.
void appendUnicodeEscape(std::string& out, unsigned code) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 15];
}

// The code point of a valid UTF-8 sequence of length bytes.
unsigned codeOf(std::string_view sequence) {
    const auto first = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) return first;
    // The mask strips the length bits of the first byte: E2 80 A8 starts as 0xe2 & 0x0f = 2, then
    // becomes 0x80, then 0x2028.
    unsigned code = first & (0x7f >> sequence.size());
    for (std::size_t k = 1; k < sequence.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(sequence[k]) & 0x3f);
    return code;
}

bool needsEscape(unsigned code) {
    return code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0) || code == 0x2028 || code == 0x2029;
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceLength(text.substr(i));
        if (length == 0) {
            // An ASCII byte is a sequence of its own, so only bytes from 0x80 up get here.
            appendUnicodeEscape(out, 0xdc00 | static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        const std::string_view sequence = text.substr(i, length);
        const unsigned code = codeOf(sequence);
        i += length;
        switch (code) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (needsEscape(code)) appendUnicodeEscape(out, code);
        else out.append(sequence);
    }
    out += '"';
    return out;
}

// key() comes through here too and places the comma, so the value after it only clears afterKey_.
// At the top level there is no flag and no comma.
void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!filled_.empty()) {
        if (filled_.back()) text_ += ',';
        filled_.back() = true;
    }
}

JsonWriter& JsonWriter::open(char bracket) {
    // Must precede the push: the comma belongs to the enclosing container, not to the new one.
    beforeValue();
    text_ += bracket;
    filled_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
    text_ += bracket;
    filled_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginObject() { return open('{'); }
JsonWriter& JsonWriter::endObject() { return close('}'); }
JsonWriter& JsonWriter::beginArray() { return open('['); }
JsonWriter& JsonWriter::endArray() { return close(']'); }

JsonWriter& JsonWriter::key(std::string_view name) {
    beforeValue();
    text_ += jsonString(name);
    text_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    beforeValue();
    text_ += jsonString(text);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    beforeValue();
    text_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    beforeValue();
    text_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    text_ += "null";
    return *this;
}

}  // namespace korvana
