#include "library/package_filter.h"

#include <algorithm>

#include "library/stored_name.h"
#include "platform/text/codepage.h"
#include "platform/text/text.h"

namespace korvana {

NamePinyin namePinyinOf(std::string_view name) {
    // Character by character, unlike a stored name: what stands before a Chinese character never
    // shifts it off its reading.
    NamePinyin pinyin;
    size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const size_t width = std::min<size_t>(lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4, name.size() - i);
        const auto gbk = utf8ToGbkStrict(name.substr(i, width));
        i += width;
        if (!gbk || gbk->size() != 2) continue;
        const std::string_view reading =
            gb2312Pinyin(static_cast<unsigned char>((*gbk)[0]), static_cast<unsigned char>((*gbk)[1]));
        if (reading.empty()) continue;
        pinyin.full += reading;
        pinyin.initials += reading.front();
    }
    return pinyin;
}

bool matchesPackageFilter(std::string_view name, std::string_view filter) {
    if (filter.empty()) return true;
    const std::string text = asciiLowerCopy(filter);
    if (asciiLowerCopy(name).find(text) != std::string::npos) return true;
    const NamePinyin pinyin = namePinyinOf(name);
    return pinyin.full.starts_with(text) || pinyin.initials.starts_with(text);
}

}  // namespace korvana
