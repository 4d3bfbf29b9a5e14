/*
 * Compiles a pattern with PCRE2 for a single call, walks the text from match to match and copies
 * out group 1 of each, so the results outlive both pattern and text. Compiled code and match data
 * are held by unique pointers, which release them on each way out. The quoting function turns
 * plain text into pattern text that can be joined into a larger pattern.
 */
#include "platform/text/regex.h"

// The width must be set before pcre2.h is included: it makes the unsuffixed names stand for the
// 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace korvana {
namespace {

struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

}  // namespace

std::vector<std::string> firstGroupOfAllMatches(std::string_view text, const std::string& pattern,
                                                RegexOptions options) {
    std::vector<std::string> groups;
    // PCRE2_UTF is not among the flags, so a dot takes one byte, not one character.
    uint32_t flags = 0;
    if (options.ignoreCase) flags |= PCRE2_CASELESS;
    if (options.multiLine) flags |= PCRE2_MULTILINE;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    std::unique_ptr<pcre2_code, CodeFree> code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                                             pattern.size(), flags, &errorCode, &errorOffset,
                                                             nullptr));
    if (!code) return groups;
    pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);  // falls back to the interpreter on failure
    std::unique_ptr<pcre2_match_data, MatchDataFree> match(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (!match) return groups;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    PCRE2_SIZE offset = 0;
    // The end of the text is a valid start too, since an empty match can stand there. "(a*)" on
    // "ba" matches at 0 (empty), 1 ("a") and 2 (empty), then offset 3 ends the loop.
    while (offset <= text.size()) {
        const int rc = pcre2_match(code.get(), subject, text.size(), offset, 0, match.get(), nullptr);
        // No further match and a matching error both end here; the groups found so far are
        // returned.
        if (rc < 0) break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
        // rc is the highest group set plus one. "(a)|(b)" on "b" gives rc 3 with group 1 unset, so
        // both tests are needed; an empty string then keeps one entry per match.
        if (rc >= 2 && ovector[2] != PCRE2_UNSET)
            groups.emplace_back(text.substr(ovector[2], ovector[3] - ovector[2]));
        else
            groups.emplace_back();
        // An empty match moves on by one byte so the loop always advances.
        offset = ovector[1] > ovector[0] ? ovector[1] : ovector[0] + 1;
    }
    return groups;
}

std::string regexLiteral(std::string_view text) {
    std::string pattern;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Letters and digits must stay bare, because a backslash can give them a meaning, as in
        // "\d". Other ASCII is escaped: "a.b" becomes "a\.b".
        const bool plain = byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || c == ' ' || c == '_';
        if (!plain) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

}  // namespace korvana
