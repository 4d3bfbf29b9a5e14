#pragma once
// A JSON document written as it goes, for scripts that read the command line's output. Strings
// are taken as UTF-8 from outside: quotes, backslashes and every control character (C0, DEL, the
// C1 range U+0080 to U+009F, and U+2028/U+2029, which JavaScript reads as line ends) are escaped
// as \uXXXX or their short forms. A byte that is not part of valid UTF-8 becomes the lone
// surrogate \uDC80 to \uDCFF (byte 0x80 to 0xFF), as Python's "surrogateescape" reads it back:
// the document stays valid JSON and a script can still recover the original bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// text as a quoted JSON string.
std::string jsonString(std::string_view text);

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the next member of the object being written.
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(bool flag);
    JsonWriter& value(std::int64_t number);
    JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
    JsonWriter& value(std::size_t number) { return value(static_cast<std::int64_t>(number)); }
    JsonWriter& null();
    // A member: key(name) then its value.
    template <typename T>
    JsonWriter& field(std::string_view name, const T& v) {
        return key(name).value(v);
    }
    const std::string& text() const { return text_; }

private:
    void beforeValue();
    JsonWriter& open(char bracket);
    JsonWriter& close(char bracket);

    std::string text_;
    // Per open object or array: whether it has a member yet.
    std::vector<bool> filled_;
    bool afterKey_ = false;
};

}  // namespace korvana
