#pragma once
// Values are cut out of fetched pages by pairs of text markers, never by parsing HTML.
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// The text between the first left marker at or after start and the next right marker after
// it; empty when either is missing. An empty left marker starts at start, an empty right
// marker runs to the end. Case is folded for ASCII letters only.
std::string textBetween(std::string_view text, std::string_view left, std::string_view right,
                        bool ignoreCase = true, size_t start = 0);

// Every text between left and right on one line, in order, case ignored. The markers match
// literally.
std::vector<std::string> allBetween(std::string_view text, std::string_view left, std::string_view right);

// Page bytes as program text: the bytes when they are valid UTF-8 whose every character has a
// GBK form, else the empty text (strict: nothing is replaced or dropped).
std::string utf8ToGbk(std::string_view bytes);

}  // namespace korvana
