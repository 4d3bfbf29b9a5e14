// Finding library packages by part of their name or by pinyin.
#include <gtest/gtest.h>

#include "library/package_filter.h"

namespace korvana {
namespace {

TEST(PackageFilter, NamePartFullPinyinAndInitials) {
    struct Case {
        const char* name;
        const char* filter;
        bool matches;
    };
    const Case cases[] = {
        {"冰霜守卫.zip", "bssw", true},        // initials
        {"冰霜守卫.zip", "BSS", true},         // initials, any letter case
        {"冰霜守卫.zip", "bingshuang", true},  // full pinyin
        {"冰霜守卫.zip", "bingshuangshouwei", true},
        {"冰霜守卫.zip", "shouwei", false},    // pinyin counts from the start only
        {"冰霜守卫.zip", "sw", false},
        {"冰霜守卫.zip", "守卫", true},        // part of the name
        {"冰霜守卫.zip", ".ZIP", true},
        {"冰霜守卫.zip", "xyz", false},
        {"冰霜守卫.zip", "", true},
        {"Skin1.zip", "skin", true},
        {"Skin1.zip", "KIN1", true},
        {"Skin1.zip", "sk2", false},
        {"a冰霜.zip", "bs", true},             // a byte before it does not shift a character off its reading
        {"ＡＢ星空.zip", "xk", true},
        {"界面UI蓝.zip", "jml", true},        // letters in between are no initials
        {"😀冰霜.zip", "bs", true},            // a character without a GBK form is passed over
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesPackageFilter(c.name, c.filter), c.matches) << c.name << " / " << c.filter;
}

TEST(PackageFilter, PinyinOfTheChineseCharactersOnly) {
    const NamePinyin pinyin = namePinyinOf("我的UI界面.zip");
    EXPECT_EQ(pinyin.full, "wodejiemian");
    EXPECT_EQ(pinyin.initials, "wdjm");
    EXPECT_EQ(namePinyinOf("plain.zip").full, "");
    EXPECT_EQ(namePinyinOf("").initials, "");
}

}  // namespace
}  // namespace korvana
