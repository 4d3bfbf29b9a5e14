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
// The items one after another, separator between each two.
std::string joined(const std::vector<std::string>& items, std::string_view separator);
// What a text from outside may carry on a terminal or into the log without being obeyed:
// control characters (C0, DEL, and the C1 characters U+0080 to U+009F, which some terminals
// read as ESC sequences) and bytes that are not UTF-8 are written as \xNN, each byte of a C1
// character apart. Kept leaves line feeds and tabs: for texts whose lines are our own (a notice);
// a value (a name, a path, an argument) escapes them, so that it cannot print a line of its own.
enum class LineBreaks { Kept, Escaped };
std::string escapedControls(std::string_view text, LineBreaks lineBreaks = LineBreaks::Kept);
// "N MB", rounded up; any size a server may announce, up to the largest.
std::string megabytesText(std::int64_t bytes);
bool isValidUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t code);

}  // namespace korvana
