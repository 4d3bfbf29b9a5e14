/*
 * Tests for UTF-8 before trying GBK, because some byte pairs are valid in both: C4 A3 stays a
 * UTF-8 letter.
 */
#include "platform/archive/zip_name.h"

#include "platform/text/codepage.h"
#include "platform/text/text.h"

namespace korvana {

std::optional<std::string> zipEntryName(std::string_view stored, bool flaggedUtf8) {
    if (stored.empty()) return std::nullopt;
    if (isValidUtf8(stored)) return std::string(stored);
    if (flaggedUtf8) return std::nullopt;
    return gbkToUtf8Strict(stored);
}

}  // namespace korvana
