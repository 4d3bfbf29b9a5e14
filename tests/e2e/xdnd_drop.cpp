// A drag source for the X drag-and-drop protocol (XDND version 5): enter, position, drop, hand
// over the file list as text/uri-list, and wait for the target to say it has finished.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <memory>

#include "e2e/desktop_session.h"

namespace korvana::test {
namespace {

// dropFiles plays the source side of a drag over its own X connection, sending the messages itself
// instead of moving a pointer. After the two opening messages, a loop reacts to what the target
// sends back: its status triggers the drop, its selection request is answered with the text from
// uriList, and its finished message ends the call with true. A refusal, or ten seconds without a
// finish, gives false. DisplayCloser closes the connection on each return after it has opened.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

std::string uriList(const std::vector<std::filesystem::path>& files) {
    std::string list;
    for (const std::filesystem::path& file : files) list += "file://" + file.string() + "\r\n";
    return list;
}

}  // namespace

bool dropFiles(const DesktopSession& desktop, const std::string& window, int x, int y,
               const std::vector<std::filesystem::path>& files) {
    const std::string name = desktop.displayVariable().substr(std::string("DISPLAY=").size());
    std::unique_ptr<Display, DisplayCloser> owned(XOpenDisplay(name.c_str()));
    Display* display = owned.get();
    if (!display) return false;
    // The window id arrives as decimal text; std::stoul throws if it does not start with a number.
    const ::Window target = std::stoul(window);
    const ::Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const auto atom = [display](const char* text) { return XInternAtom(display, text, False); };
    const Atom selection = atom("XdndSelection"), uriType = atom("text/uri-list"), copy = atom("XdndActionCopy");
    // Owning the selection is what makes the server send the target's request for the data to this
    // client.
    XSetSelectionOwner(display, selection, source, CurrentTime);

    const auto send = [&](const char* message, long l1, long l2, long l3, long l4) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = atom(message);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(source);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(display, target, False, NoEventMask, &event);
        XFlush(display);
    };
    // The top byte carries the protocol version, and the clear lowest bit says that the types all
    // fit in this message.
    send("XdndEnter", 5L << 24, static_cast<long>(uriType), 0, 0);
    // Root coordinates share one value: x 100 and y 50 give 100 * 65536 + 50 = 6553650.
    send("XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(copy));

    const std::string list = uriList(files);
    bool accepted = false, dropped = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        // XNextEvent blocks on an empty queue, which would defeat the deadline.
        if (!XPending(display)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == atom("XdndStatus")) {
            accepted = (event.xclient.data.l[1] & 1) != 0;
            if (!accepted) return false;
            // The target may send more than one status, but the drop must go out once.
            if (!dropped) send("XdndDrop", 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (event.type == SelectionRequest) {
            // The target asks for the list: it goes into the property it names.
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // None tells the requestor that the conversion was refused; it stays for types other
            // than the list.
            reply.xselection.property = None;
            if (request.target == uriType) {
                // The data must be in place before the notify, because the target reads the
                // property on receiving it.
                XChangeProperty(display, request.requestor, request.property, uriType, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        } else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished")) {
            XDestroyWindow(display, source);
            return true;
        }
    }
    XDestroyWindow(display, source);
    return false;
}

}  // namespace korvana::test
