#include "library/package_filter.h"

#include <algorithm>

#include "library/stored_name.h"
#include "platform/text/codepage.h"
#include "platform/text/text.h"

namespace korvana {

namespace {

// The GBK form of the name: whole (an indexed name always has one), else character by
// character, leaving out what has none.
std::string gbkOf(std::string_view name) {
    if (auto whole = utf8ToGbkStrict(name)) return *whole;
    std::string out;
    for (size_t i = 0; i < name.size();) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const size_t width = std::min<size_t>(lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4, name.size() - i);
        out += utf8ToGbkStrict(name.substr(i, width)).value_or("");
        i += width;
    }
    return out;
}

}  // namespace

NamePinyin namePinyinOf(std::string_view name) {
    // Character by character, unlike a stored name: what stands before a Chinese character never
    // shifts it off its reading.
    const std::string gbk = gbkOf(name);
    NamePinyin pinyin;
    for (size_t i = 0; i < gbk.size();) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x81 || i + 1 == gbk.size()) {
            ++i;
            continue;
        }
        const std::string_view reading = gb2312Pinyin(lead, static_cast<unsigned char>(gbk[i + 1]));
        i += 2;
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
