#pragma once
// Toolkit start-up and the resources every window shares.
#include <string_view>

#include "platform/gfx.h"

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

// The bytes of an embedded asset by its file name ("caption.png"); empty when unknown.
std::string_view embeddedAsset(std::string_view name);

}  // namespace korvana
