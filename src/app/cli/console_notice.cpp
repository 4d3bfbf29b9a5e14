/*
 * Shows notices on the terminal, settles their questions and remembers what the exit status is
 * later computed from. showNotice picks the stream, prints, records an error and then finds an
 * answer: the preset one, else the terminal's, else No. The error and refusal state is shared
 * under one mutex, which the public methods here take and print does not.
 */
#include "app/cli/console_notice.h"

#include <iostream>
#include <string>

#include "game/category_mount.h"
#include "library/adding.h"
#include "library/assigning.h"
#include "library/library_files.h"
#include "library/mounting.h"
#include "platform/desktop/environment.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

// End of input counts as No, and so does any reply outside the four accepted: " y " passes after
// trimming, "Yes" does not.
bool askOnTerminal() {
    std::cerr << "(y/n) " << std::flush;
    std::string reply;
    if (!std::getline(std::cin, reply)) return false;
    reply = std::string(trimBlanks(reply));
    return reply == "y" || reply == "Y" || reply == "yes" || reply == "是";
}

// Warnings that say the command did nothing: on the command line they end it with an error.
bool isRefusal(const std::string& text) {
    static constexpr const char* kRefusals[] = {
        kDuplicateText,     kAssignMountedText, kInvalidNameText,       kNoMountItemText,
        kNoUnmountItemText, kNoItemChosenText,  kNoGameFolderText,      kBelongsToCategoryText,
        kSelectOneText,     kAlreadyAssignedText, kNotAssignedText,     kNoCategoryText};
    // Compares the whole text, so a notice that adds anything to one of these constants is not
    // taken for a refusal.
    for (const char* refusal : kRefusals)
        if (text == refusal) return true;
    return false;
}

bool isQuestion(NoticeButtons buttons) { return buttons == NoticeButtons::YesNo || buttons == NoticeButtons::YesNoCancel; }

}  // namespace

std::string shownValue(std::string_view text) { return escapedControls(text, LineBreaks::Escaped); }

std::string shownLines(std::string_view text) {
    std::string shown;
    const std::vector<std::string_view> lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) shown += "\n  ";
        shown += shownValue(lines[i]);
    }
    return shown;
}

void ConsoleNotice::print(std::ostream& out, const std::string& text, const std::optional<std::string>& title) {
    out << "[" << shownValue(noticeTitle(title)) << "] " << shownLines(text) << std::endl;
}

int ConsoleNotice::showNotice(const std::string& text, NoticeIcon icon, NoticeButtons buttons,
                              const std::optional<std::string>& title) {
    // Held while a question waits for its reply, so a notice from another thread cannot land
    // between the two. The mutex is not recursive: nothing called from here may lock it again.
    std::lock_guard lock(mutex_);
    const bool error = icon == NoticeIcon::Error || (buttons == NoticeButtons::Ok && isRefusal(text));
    const bool question = isQuestion(buttons);
    print(error || question ? std::cerr : std::cout, text, title);
    // Must come before sawError_ is set, or the first error's text would not be kept.
    if (error && !sawError_) firstError_ = text;
    if (error) sawError_ = true;
    if (!question) return kResultOk;
    bool yes = false;
    if (answer_) {
        yes = *answer_;
        std::cerr << (yes ? "--yes：是" : "--no：否") << std::endl;
    } else if (standardInputIsTerminal()) {
        yes = askOnTerminal();
    } else {
        std::cerr << "（无终端输入，按“否”处理）" << std::endl;
    }
    // CliContext::exitStatus turns this into 1, also when the No came from --no or from having no
    // terminal.
    if (!yes) declined_ = true;
    return yes ? kResultYes : kResultNo;
}

int ConsoleNotice::answerQuestion(const std::string& text, const std::optional<std::string>& title, bool yes,
                                  const std::string& answerText) {
    std::lock_guard lock(mutex_);
    print(std::cerr, text, title);
    std::cerr << answerText << std::endl;
    // Leaves declined_ alone, so a No chosen through another option does not make the command exit
    // with 1.
    return yes ? kResultYes : kResultNo;
}

void ConsoleNotice::noteFailure(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!sawError_) firstError_ = text;
    sawError_ = true;
}

std::string ConsoleNotice::firstError() const {
    std::lock_guard lock(mutex_);
    return firstError_;
}

bool ConsoleNotice::declined() const {
    std::lock_guard lock(mutex_);
    return declined_;
}

bool ConsoleNotice::sawError() const {
    std::lock_guard lock(mutex_);
    return sawError_;
}

}  // namespace korvana
