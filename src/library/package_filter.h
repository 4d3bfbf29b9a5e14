#pragma once
// Finding packages by what the player types: part of the name, or the pinyin of its Chinese
// characters (冰霜守卫.zip answers "bssw" and "bingshuang").
#include <string>
#include <string_view>

namespace korvana {

// The readings of the name's Chinese characters, joined, and their first letters.
struct NamePinyin {
    std::string full;
    std::string initials;
};
NamePinyin namePinyinOf(std::string_view name);

// Whether name answers the filter: it holds the text (ASCII letters in any case), or its full
// pinyin or its initials start with it. The empty text matches every name.
bool matchesPackageFilter(std::string_view name, std::string_view filter);

}  // namespace korvana
