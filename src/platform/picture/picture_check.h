#pragma once
// Whether bytes are a picture the game's item previews can be: BMP, JPEG, PNG or GIF, decodable.
#include <string_view>

namespace korvana {

bool isUsablePicture(std::string_view bytes);

}  // namespace korvana
