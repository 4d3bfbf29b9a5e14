#pragma once
// The tools page: the game's regions and the player query on the statistics site.
#include <array>
#include <string>
#include <string_view>

#include "net/net_services.h"
#include "state/window_state.h"

namespace korvana {

struct Region {
    const char* name;
    const char* serverCode;
};

// The region list in the order the combo shows it; item n (from 1) is kRegions[n - 1].
extern const std::array<Region, 26> kRegions;

// Item-chosen hook of the region combo: number is the chosen item, from 1.
void onRegionChosen(WindowState& state, int number);
// Click handler of "快速重置".
void quickReset(WindowState& state);
// Address-safe form of a text: the UTF-8 bytes of every non-ASCII character and the listed
// punctuation and control characters as "%XX"; letters, digits and blanks stay.
std::string percentEncodeGbk(std::string_view text);
// Click handler of "查询".
void queryPlayer(WindowState& state, const NetServices& services);

}  // namespace korvana
