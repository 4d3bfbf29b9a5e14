/*
 * Cuts values out of text between literal markers, by plain search for one value and by a regular
 * expression for all of them, and checks that page bytes can be used as program text.
 */
#include "net/text_extract.h"

#include <algorithm>

#include "platform/text/codepage.h"
#include "platform/text/regex.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

size_t findFrom(std::string_view text, std::string_view marker, size_t from, bool ignoreCase) {
    // Guards the iterator arithmetic below, which must not pass the end.
    if (from > text.size()) return std::string_view::npos;
    if (!ignoreCase) return text.find(marker, from);
    const auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), marker.begin(),
                                marker.end(), [](char a, char b) { return asciiLower(a) == asciiLower(b); });
    // An empty marker matches at the starting point, which may be the end itself, so reaching the
    // end means "not found" only for a marker with text.
    return it == text.end() && !marker.empty() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

}  // namespace

std::string textBetween(std::string_view text, std::string_view left, std::string_view right, bool ignoreCase,
                        size_t start) {
    const size_t leftAt = findFrom(text, left, start, ignoreCase);
    if (leftAt == std::string_view::npos) return {};
    // Searching on from here lets both markers be the same text: "#7#" with "#" twice gives "7".
    const size_t valueStart = leftAt + left.size();
    if (right.empty()) return std::string(text.substr(valueStart));
    const size_t rightAt = findFrom(text, right, valueStart, ignoreCase);
    if (rightAt == std::string_view::npos) return {};
    return std::string(text.substr(valueStart, rightAt - valueStart));
}

std::vector<std::string> allBetween(std::string_view text, std::string_view left, std::string_view right) {
    const std::string pattern = regexLiteral(left) + "(.*?)" + regexLiteral(right);
    return firstGroupOfAllMatches(text, pattern, RegexOptions{.ignoreCase = true, .multiLine = true});
}

std::string utf8ToGbk(std::string_view bytes) {
    // The conversion serves only as a test; the bytes returned stay UTF-8.
    if (!utf8ToGbkStrict(bytes)) return {};
    return std::string(bytes);
}

}  // namespace korvana
