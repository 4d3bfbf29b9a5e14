#pragma once
// The free heroes of the week: picture addresses cut out of a news page, fetched and handed to
// the ten boxes of the hero strip.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "net/net_services.h"

namespace korvana {

inline constexpr int kHeroBoxes = 10;
inline constexpr int kHeroPictureSize = 50;
// The boxes' left edges, left to right.
inline constexpr std::array<int, kHeroBoxes> kHeroBoxLeft{31, 87, 143, 199, 255, 361, 417, 473, 529, 585};
// The k-th picture of the page goes to box kHeroBoxOfPicture[k] (0-based, left to right).
inline constexpr std::array<int, kHeroBoxes> kHeroBoxOfPicture{6, 1, 7, 0, 5, 4, 2, 9, 3, 8};

// The picture addresses of the page's free-heroes section, at most ten, in page order.
std::vector<std::string> weeklyHeroAddresses(std::string_view pageText);

// Fetches the news page and each http or https picture; every picture that arrives is handed over
// as it came, with the box it belongs to. Boxes whose picture fails are not mentioned. Returns why
// no picture was asked for (the page could not be read or names no heroes); empty otherwise.
std::string loadWeeklyHeroes(const NetSettings& settings,
                             const std::function<void(int box, std::string picture)>& deliver);

}  // namespace korvana
