#pragma once
// platform/text owns texts and their encodings (UTF-8, GBK), regular expressions and INI files.
// It never replaces or drops a character it cannot convert: such a conversion fails whole.
//
// Small text helpers shared by every layer. Letter case is folded for ASCII only: the game's
// names are ASCII or Chinese, and Chinese has no case.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

char asciiLower(char c);
std::string asciiLowerCopy(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);
std::string_view trimBlanks(std::string_view text);  // spaces and tabs at both ends
// The lines of text, split at LF with a CR before it dropped; a final LF ends the last line
// rather than starting an empty one.
std::vector<std::string_view> splitLines(std::string_view text);
// Replaces every occurrence of from (non-empty) by to, scanning left to right once.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
// text with each control character other than line feed and tab written as \xNN, so that a
// name holding an escape sequence is shown on a terminal, not obeyed by it.
std::string escapedControls(std::string_view text);
// "N MB", rounded up; any size a server may announce, up to the largest.
std::string megabytesText(std::int64_t bytes);
bool isValidUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t code);

}  // namespace korvana
