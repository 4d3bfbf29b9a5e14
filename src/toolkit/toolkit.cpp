/*
 * Supplies the resources that controls share: the default font, the embedded images and the edit
 * menu. Each is built on first use and then kept, so callers may hold the returned references.
 */
#include "toolkit/toolkit.h"

#include <cctype>
#include <map>
#include <string>

#include "toolkit/popup_menu.h"

namespace korvana {

namespace {
const Image& embeddedImage(const char* name) {
    // Each image is decoded once and lives for the whole run.
    static std::map<std::string, ImagePtr> images;
    // A new name gets an empty entry that is filled below. The placeholder for a failed load is
    // stored too, so loading is not repeated.
    ImagePtr& image = images[name];
    if (!image) image = LoadImageBytes(embeddedAsset(name));
    if (!image) image = std::make_shared<Image>();  // a missing image draws nothing
    return *image;
}
}  // namespace

const Font& DefaultFont() {
    static const Font font = Font(defaultFontFamily(), 12, FontRegular);
    return font;
}

const Image& captionSprite() { return embeddedImage("caption.png"); }
const Image& checkBoxSprite() { return embeddedImage("checkbox.png"); }
const Image& messageBoxFrame() { return embeddedImage("msgbox_frame.png"); }
const Image& messageBoxIcons() { return embeddedImage("msgbox_icons.png"); }
const Image& dropDownArrow() { return embeddedImage("dropdown.png"); }
const Image& menuArrow() { return embeddedImage("menu_arrow.png"); }
const Image& windowIcon() { return embeddedImage("icon.png"); }

// All callers get the same menu object, so an item enabled or disabled for one use stays that way
// for the next.
Ex_PopupMenu& editContextMenu() {
    static Ex_PopupMenu menu = [] {
        Ex_PopupMenu m;
        m.AddItem("剪切(&T)", 88);
        m.AddItem("复制(&C)", 67);
        m.AddItem("粘贴(&P)", 86);
        m.AddSeparator();
        m.AddItem("全部选择(&A)", 65);
        return m;
    }();
    return menu;
}

Font controlFont(const std::optional<std::string>& name, std::optional<float> size, std::optional<int> style) {
    if (!name && !size && !style) return DefaultFont();
    return CreateFont(name.value_or(DefaultFont().family()), size.value_or(12), style.value_or(FontRegular));
}

// Returns the upper-case byte after the first single "&", or 0. A doubled "&&" is skipped as a
// pair, so "A&&B &c" gives 'C', and an "&" at the very end is ignored.
unsigned acceleratorOf(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<unsigned>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    }
    return 0;
}

void Ex_Init() {
    DefaultFont();
    captionSprite();
    editContextMenu();
}

}  // namespace korvana
