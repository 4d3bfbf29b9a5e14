/*
 * Claims substructure redirection on a display's root window, which X grants to one client at a
 * time, and keeps the connection open so that the claim lasts until destruction.
 */
#include "e2e/map_request_sink.h"

#include <X11/Xlib.h>

namespace korvana::test {
namespace {

bool redirectRefused = false;
int noteRefusal(Display*, XErrorEvent* error) {
    redirectRefused = redirectRefused || error->error_code == BadAccess;
    return 0;
}

}  // namespace

MapRequestSink::MapRequestSink(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return;
    display_ = display;
    redirectRefused = false;
    const auto previous = XSetErrorHandler(noteRefusal);
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
    // X errors arrive late; this brings a refusal in while noteRefusal is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
    holds_ = !redirectRefused;
}

MapRequestSink::~MapRequestSink() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

}  // namespace korvana::test
