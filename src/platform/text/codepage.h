#pragma once
// Strict code-page conversions: a byte sequence or character without a form in the target
// code page fails the whole conversion (nullopt); nothing is ever replaced or dropped.
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

std::optional<std::string> utf8ToGbkStrict(std::string_view utf8);
std::optional<std::string> gbkToUtf8Strict(std::string_view gbk);
std::optional<std::string> big5ToUtf8Strict(std::string_view big5);
// Full-width ASCII forms (U+FF01..U+FF5E) and the ideographic space become plain ASCII.
std::string fullWidthToHalfWidth(std::string_view utf8);

}  // namespace korvana
