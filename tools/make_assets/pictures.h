// The pictures the generator draws, one function per file or family of files. Each writes into the
// folder given (assets/).
#pragma once

#include <string>

#include "canvas.h"

namespace assets {

// The two colours of the program icon; the window's pictures take their hues from them.
inline constexpr Colour kIconBlue{0.10, 0.55, 1.00};
inline constexpr Colour kIconViolet{0.45, 0.20, 0.85};

// The toolkit's images.
void makeCaptionSprite(const std::string& folder);
void makeCheckBox(const std::string& folder);
void makeMessageBoxFrame(const std::string& folder);
void makeMessageBoxIcons(const std::string& folder);
void makeArrows(const std::string& folder);

// The icon: icon.png (48) and hicolor/<size>.png.
void drawIcon(cairo_t* cr, double size);
void makeIcons(const std::string& folder);

// The main window's pictures.
void makeBackground(const std::string& folder);
void makeDefaultPreview(const std::string& folder);
void makeTiles(const std::string& folder);
void makeHeroPlaceholder(const std::string& folder);

}  // namespace assets
