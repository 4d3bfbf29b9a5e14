/*
 * Builds stored file names for packages and date texts for notes. A package name becomes GBK
 * bytes, each byte pair is looked up in a table of readings, and the readings are joined with a
 * millisecond timestamp, a random letter and ".zip". The table covers only rows B0 to F7, so a
 * pair outside it adds nothing to the name. The date texts are independent of that path.
 */
#include "library/stored_name.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "platform/desktop/environment.h"
#include "platform/text/codepage.h"

namespace korvana {
namespace {

constexpr unsigned char kFirstRow = 0xB0;
constexpr unsigned char kLastRow = 0xF7;
constexpr unsigned char kFirstCell = 0xA1;
constexpr unsigned char kLastCell = 0xFE;
constexpr int kCellsPerRow = kLastCell - kFirstCell + 1;

// One reading per code, row by row: 72 rows of 94 cells. B0A1 is entry 0 and B1A1 is entry 94, so
// the included list has to keep the order of the codes.
constexpr const char* kReadings[(kLastRow - kFirstRow + 1) * kCellsPerRow] = {
#include "gb2312_pinyin.inc"
};

// The GBK bytes of text; a character without a GBK form counts as one byte that is no
// Chinese character, so the pairing of the bytes after it stays as it would be.
std::string gbkBytesOf(std::string_view utf8) {
    if (auto whole = utf8ToGbkStrict(utf8)) return *whole;
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        width = std::min(width, utf8.size() - i);
        const auto one = utf8ToGbkStrict(utf8.substr(i, width));
        out += one ? *one : std::string("?");
        i += width;
    }
    return out;
}

char randomLetter() {
    // Each thread seeds its own generator once, so calls need no lock.
    thread_local std::mt19937 generator{std::random_device{}() ^
                                        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::uniform_int_distribution<int> letter('a', 'z');
    return static_cast<char>(letter(generator));
}

}  // namespace

std::string_view gb2312Pinyin(unsigned char first, unsigned char second) {
    if (first < kFirstRow || first > kLastRow || second < kFirstCell || second > kLastCell) return {};
    return kReadings[(first - kFirstRow) * kCellsPerRow + (second - kFirstCell)];
}

std::string pinyinOf(std::string_view text, const PendingMessages& processPending) {
    const std::string bytes = gbkBytesOf(fullWidthToHalfWidth(text));
    std::string out;
    // Testing i + 1 drops an odd last byte and lets an empty text through without a step.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out += gb2312Pinyin(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1]));
        if (processPending) processPending();
    }
    return out;
}

std::string currentTimeMillisText() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string makeStoredName(std::string_view packageName, const PendingMessages& processPending) {
    return pinyinOf(packageName, processPending) + currentTimeMillisText() + randomLetter() + ".zip";
}

std::string noteTimeText(const std::tm& t) {
    std::string text = std::to_string(t.tm_year + 1900) + "年" + std::to_string(t.tm_mon + 1) + "月" +
                       std::to_string(t.tm_mday) + "日";
    // The last part that is not 0 decides how much is shown, and zeros before it stay: 0:05:00
    // gives "0时5分", 13:00:00 gives "13时", and midnight leaves the date alone.
    if (t.tm_sec != 0)
        text += std::to_string(t.tm_hour) + "时" + std::to_string(t.tm_min) + "分" + std::to_string(t.tm_sec) + "秒";
    else if (t.tm_min != 0)
        text += std::to_string(t.tm_hour) + "时" + std::to_string(t.tm_min) + "分";
    else if (t.tm_hour != 0)
        text += std::to_string(t.tm_hour) + "时";
    return text;
}

std::string noteTimeText() { return noteTimeText(currentLocalTime()); }

}  // namespace korvana
