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
// What the window manager is asked to do with the pointer (_NET_WM_MOVERESIZE's directions).
enum class WindowDragKind { TopLeft = 0, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, Move };
// Hands the held left button to the window manager to move or size the window. False when the
// window is not an X11 one or the button is no longer down (a tap's release has already come).
// On success the window is sent a release of its own, after the window manager's request.
bool startWindowManagerDrag(SDL_Window* window, WindowDragKind kind);
// Ends a drag the window manager began after the button had already been released.
void cancelWindowManagerDrag(SDL_Window* window);
// Whether SDL shows its windows through X11.
bool onX11();
// From now on an X protocol error (such as a request for a window that is already gone) is
// written to the error output and the operation's log, and the program carries on: Xlib's own
// handler ends the program.
void keepRunningOnXErrors();
// A resource of the X server's resource database (what xrdb loaded), such as "Xft.dpi"; nullopt
// without an X display or without that resource.
std::optional<std::string> x11Resource(const std::string& name);

}  // namespace korvana
