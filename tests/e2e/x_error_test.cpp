// An X protocol error (a request for a window that is already gone) is logged and the program
// carries on: Xlib's own handler would end it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "e2e/desktop_session.h"
#include "platform/host/x11_window.h"
// Last: X11's macros (None, Bool) clash with the headers above.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace korvana::test {
namespace {

// Sends an event to a window that does not exist and waits for the server's answer.
void requestForAGoneWindow(const char* display) {
    setenv("DISPLAY", display, 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::exit(3);
    keepRunningOnXErrors();
    SDL_Window* window = SDL_CreateWindow("x", 0, 0, 40, 40, SDL_WINDOW_HIDDEN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) std::exit(4);
    Display* x = info.info.x11.display;
    const ::Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x, gone);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 32;
    XSendEvent(x, gone, False, 0, &event);
    XSync(x, False);
    std::fprintf(stderr, "carried on\n");
    std::fflush(stderr);
    // Without the exit handlers: the leak check would count what D-Bus keeps for the process.
    std::_Exit(0);
}

TEST(XErrors, ARequestForAGoneWindowIsLoggedAndTheProgramCarriesOn) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is needed";
    DesktopSession desktop(false);
    ASSERT_TRUE(desktop.ready());
    const std::string display = desktop.displayVariable().substr(desktop.displayVariable().find('=') + 1);
    EXPECT_EXIT(requestForAGoneWindow(display.c_str()), ::testing::ExitedWithCode(0),
                "X 错误（已忽略）：BadWindow.*X_SendEvent[^\n]*\ncarried on");
}

}  // namespace
}  // namespace korvana::test
