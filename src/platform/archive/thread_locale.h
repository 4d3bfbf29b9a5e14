#pragma once
// libarchive converts entry names between the thread's character set and UTF-8. The program
// never sets a locale (its texts are UTF-8 bytes throughout), so for the length of a call into
// libarchive this picks one: C.UTF-8 lets names flagged as UTF-8 through as they are, plain C
// keeps every other name's bytes.
#include <locale.h>

namespace korvana {

class ThreadCharacterSet {
public:
    enum Kind { Utf8, Bytes };
    explicit ThreadCharacterSet(Kind kind) {
        if (const locale_t wanted = locale(kind)) previous_ = ::uselocale(wanted);
    }
    ~ThreadCharacterSet() {
        if (previous_) ::uselocale(previous_);
    }
    ThreadCharacterSet(const ThreadCharacterSet&) = delete;
    ThreadCharacterSet& operator=(const ThreadCharacterSet&) = delete;

private:
    static locale_t locale(Kind kind) {
        static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        static const locale_t bytes = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
        return kind == Utf8 ? utf8 : bytes;
    }
    locale_t previous_ = nullptr;
};

}  // namespace korvana
