#pragma once
// Toolkit start-up and the resources every window shares.
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/gfx.h"

namespace korvana {

class Ex_PopupMenu;

// Starts the toolkit once, before any window is attached: the default font, the cursor, the
// caption sprite and the edit boxes' context menu.
void Ex_Init();
const Font& DefaultFont();
// The images stored in the program, decoded once.
const Image& captionSprite();
const Image& checkBoxSprite();
const Image& messageBoxFrame();
const Image& messageBoxIcons();
const Image& dropDownArrow();
const Image& menuArrow();
const Image& windowIcon();
Ex_PopupMenu& editContextMenu();

// A control's font: its own when a name, size or style is given (the default family and 12
// pixels fill in what is missing), otherwise the default font.
Font controlFont(const std::optional<std::string>& name, std::optional<float> size, std::optional<int> style);
// The character after the first single "&" of a caption (upper case), 0 when there is none.
unsigned acceleratorOf(const std::string& caption);

// The bytes of an embedded asset by its file name ("caption.png"); empty when unknown.
std::string_view embeddedAsset(std::string_view name);

}  // namespace korvana
