#pragma once
// Notices of the command-line front end: printed as "[title] text", errors and questions on
// standard error (standard output carries data only); questions answered by --yes / --no, asked
// on a terminal, and No otherwise.
#include <mutex>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>

#include "state/notice.h"

namespace korvana {

// A value from outside (a name, a path, an argument, a line of a file) as the terminal shows it:
// control characters escaped, line breaks and tabs included, so it neither steers the terminal
// nor prints a line of its own.
std::string shownValue(std::string_view text);
// A text of several lines from outside or holding such values (a notice, a page's summary): each
// line's control characters escaped and the lines after the first indented, so that no line of it
// passes for a line of the program's own, such as a forged "[错误] ...".
std::string shownLines(std::string_view text);

class ConsoleNotice : public Notice {
public:
    // answer: the preset answer of --yes (true) / --no (false), or none.
    explicit ConsoleNotice(std::optional<bool> answer) : answer_(answer) {}
    int showNotice(const std::string& text, NoticeIcon icon, NoticeButtons buttons,
                   const std::optional<std::string>& title) override;
    // A question whose answer another option gave (reset's --only-ours / --all): shown as the
    // others are, the answer said; it declines nothing.
    int answerQuestion(const std::string& text, const std::optional<std::string>& title, bool yes,
                       const std::string& answerText);
    bool sawError() const;
    // Whether a question was answered No: the operation it asked about was not done.
    bool declined() const;
    std::string firstError() const;  // the text of the first error notice, empty before one
    // A failure the front end told without a notice (a refused argument): it counts as the
    // first error notice would.
    void noteFailure(const std::string& text);
    // Standard output carries a document (--json): every notice goes to standard error.
    void keepStandardOutputForData() { dataOnly_ = true; }

private:
    mutable std::mutex mutex_;
    std::optional<bool> answer_;
    void print(std::ostream& out, const std::string& text, const std::optional<std::string>& title);

    bool dataOnly_ = false;
    bool sawError_ = false;
    bool declined_ = false;
    std::string firstError_;
};

}  // namespace korvana
