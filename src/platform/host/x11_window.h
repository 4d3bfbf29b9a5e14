#pragma once
// The few X11 touches SDL does not offer. Kept apart so that X11's macros stay out of other files.
#include <chrono>
#include <optional>
#include <string>

struct SDL_Window;

namespace korvana {

// Sets WM_NAME again as UTF8_STRING so that tools reading it see Chinese titles.
void setUtf8WindowName(SDL_Window* window, const std::string& title);
// The display's bell.
void ringBell(SDL_Window* window);
// Cuts the window to a rounded rectangle inset by `inset` with corners of `radius`.
void setRoundedShape(SDL_Window* window, int width, int height, int inset, int radius);
// Maps the window on X11 and waits, for at most `limit`, until the window manager has mapped it;
// a map request not answered within a second is sent again, as a window manager busy starting up
// may drop it. False when it is not mapped yet: then it shows whenever the window manager maps
// it. nullopt when the window is not an X11 one.
std::optional<bool> mapWindowWithin(SDL_Window* window, std::chrono::milliseconds limit);
// A resource of the X server's resource database (what xrdb loaded), such as "Xft.dpi"; nullopt
// without an X display or without that resource.
std::optional<std::string> x11Resource(const std::string& name);

}  // namespace korvana
