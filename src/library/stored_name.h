#pragma once
// Stored names (the ASCII file name a library package is mounted under) and the time texts of
// the library.
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace korvana {

// Called while a long conversion runs, so that the window can handle its pending messages.
using PendingMessages = std::function<void()>;

// The first reading of every GB2312 Chinese character found at an even byte position of the
// text's GBK form (after full-width forms became ASCII), without tones or separators.
std::string pinyinOf(std::string_view text, const PendingMessages& processPending = {});
// The reading of one GB2312 two-byte unit; empty when it is no Chinese character.
std::string_view gb2312Pinyin(unsigned char first, unsigned char second);

// Milliseconds since 1970-01-01 UTC as decimal digits.
std::string currentTimeMillisText();
// pinyinOf(name) + the time in milliseconds + one random letter a..z + ".zip".
std::string makeStoredName(std::string_view packageName, const PendingMessages& processPending = {});

// "2015年1月18日13时12分5秒": the time of day is cut after its last part that is not 0.
std::string noteTimeText(const std::tm& localTime);
// noteTimeText of the current local time.
std::string noteTimeText();

}  // namespace korvana
