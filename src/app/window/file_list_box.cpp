/*
 * Shows the lines in a message box by adding a read-only edit from the box's creation callback,
 * after enlarging the box to make room.
 */
#include "app/window/file_list_box.h"

#include <algorithm>

#include "toolkit/edit.h"
#include "toolkit/message_box.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana {
namespace {

constexpr int kBoxWidth = 560, kBoxHeight = 400;
constexpr float kSide = 30, kListTop = 72, kButtonRow = 46;

std::string listText(const std::vector<std::string>& lines) {
    std::string text;
    // The break goes in only once text is non-empty: {"a", "b"} gives "a\r\nb", and leading empty
    // lines add nothing.
    for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
    return text;
}

}  // namespace

void showFileListBox(WindowId owner, const std::string& title, const std::string& heading,
                     const std::vector<std::string>& lines) {
    // Made in the box and taken down with it; the object outlives the box.
    Ex_Edit list;
    MessageBoxOptions options;
    options.title = title;
    options.centreOnOwner = true;
    options.beep = false;
    // Capturing by reference works because the box is modal: list and lines outlive the callback.
    options.onCreated = [&list, &lines](WindowId box, int width, int height) {
        Host& host = currentHost();
        const Rect at = host.windowRect(box);
        const int w = std::max(width, kBoxWidth), h = std::max(height, kBoxHeight);
        // Grows about its centre: a box 400 wide at x 200 becomes 560 wide at x 120.
        host.setWindowRect(box, {at.x - (w - at.w) / 2, at.y - (h - at.h) / 2, w, h});
        if (Ex_Window* window = Ex_Window::fromWindow(box))
            list.Create(*window, kSide, kListTop, static_cast<float>(w) - 2 * kSide,
                        static_cast<float>(h) - kListTop - kButtonRow,
                        {.text = listText(lines), .multiLine = true, .inputMode = InputReadOnly, .scrollBars = 2});
    };
    Ex_MessageBox(owner, heading, options);
}

}  // namespace korvana
