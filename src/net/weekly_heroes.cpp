/*
 * Cuts the hero pictures' addresses out of a news page, downloads them one after another and hands
 * each to its box through a callback. A picture's position in the address list picks its box, so a
 * failed picture must leave the others' positions alone.
 */
#include "net/weekly_heroes.h"

#include "net/http_request.h"
#include "net/text_extract.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

bool isWebAddress(std::string_view address) {
    return startsWithIgnoringCase(address, "http://") || startsWithIgnoringCase(address, "https://");
}

}  // namespace

std::vector<std::string> weeklyHeroAddresses(std::string_view pageText) {
    const std::string section = textBetween(pageText, "免费英雄", "本周英雄");
    std::vector<std::string> addresses;
    for (std::string address : allBetween(section, "img src=", "alt=")) {
        // the address stands in double quotes; the blank before alt= is not part of it
        for (int quotes = 0; quotes < 2; ++quotes)
            if (const size_t at = address.find('"'); at != std::string::npos) address.erase(at, 1);
        // Keeps every later index inside kHeroBoxOfPicture, which has one place per box.
        if (addresses.size() == kHeroBoxes) break;
        addresses.emplace_back(trimBlanks(address));
    }
    return addresses;
}

std::string loadWeeklyHeroes(const NetSettings& settings,
                             const std::function<void(int box, std::string picture)>& deliver) {
    // No page set is no error: nothing is requested and no reason is returned.
    if (settings.weeklyHeroes.empty()) return {};
    HttpRequestSpec page;
    page.url = settings.weeklyHeroes;
    page.bodyConversion = BodyConversion::Utf8ToGbk;
    const std::string text = httpRequest(HttpProfile::Cookie, page).body;
    const std::vector<std::string> addresses = weeklyHeroAddresses(text);
    if (addresses.empty()) return (text.empty() ? "周免英雄页面无法读取：" : "周免英雄页面上没有英雄图片：") + page.url;
    for (size_t k = 0; k < addresses.size(); ++k) {
        // A skipped address still uses up its k: if picture 0 is skipped, picture 1 still goes to
        // box 1.
        if (!isWebAddress(addresses[k])) continue;
        HttpRequestSpec picture;
        picture.url = addresses[k];
        std::string bytes = httpRequest(HttpProfile::Page, picture).body;
        if (!bytes.empty()) deliver(kHeroBoxOfPicture[k], std::move(bytes));
    }
    return {};
}

}  // namespace korvana
