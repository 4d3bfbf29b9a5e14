#pragma once
// Regular expressions on PCRE2 (its matcher keeps its backtracking state on the heap, so long
// single-line texts do not overflow the stack).
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

struct RegexOptions {
    bool ignoreCase = false;
    bool multiLine = false;  // "^" and "$" also match at line breaks
};

// The first captured group of every match, in order. Empty when the pattern does not compile.
std::vector<std::string> firstGroupOfAllMatches(std::string_view text, const std::string& pattern,
                                                RegexOptions options);

// The pattern that matches text literally.
std::string regexLiteral(std::string_view text);

}  // namespace korvana
