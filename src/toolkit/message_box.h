#pragma once
// The modal message box: text, an icon and one to three buttons; returns the button's code.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/types.h"

namespace korvana {

inline constexpr int MB_ICONERROR = 16, MB_ICONQUESTION = 32, MB_ICONWARNING = 48, MB_ICONINFORMATION = 64,
                     MB_USERICON = 128;

struct MessageBoxOptions {
    std::optional<int> buttons{};  // 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel
    std::optional<std::string> title{};  // "提示："
    std::optional<int> icon{};
    std::function<void(WindowId window, int width, int height)> onCreated{};
    std::optional<bool> beep{};
    std::optional<bool> centreOnOwner{};
    std::optional<int> windowFlags{};  // 6: title label and close button
    std::optional<std::vector<std::string>> captions{};
    std::optional<int> defaultButton{};  // 1 = the right-most
    std::optional<bool> customSkin{};
    std::optional<std::string> backgroundImage{};
    std::optional<int> layeredAlpha{};
    std::optional<int> imageMode{};
    std::optional<int> frameStyle{};
    std::optional<bool> blur{};
    std::optional<RectF> sliceRect{};
    std::optional<int> showEffect{};
    std::optional<int> closeEffect{};
};

// True while a message box is open above the window: its presses must reach the box's loop
// rather than start a move of the window.
bool isUnderMessageBox(WindowId window);

// For onCreated: grows the new box to at least minWidth × minHeight around its centre, for
// controls of its own below the text. Its place and size on the screen.
Rect growBoxAround(WindowId box, int width, int height, int minWidth, int minHeight);

// Result codes: OK 0, Cancel 1, Abort 2, Retry 3, Ignore 4, Yes 5, No 6; closed without a button: 1.
int Ex_MessageBox(WindowId owner, const std::string& text, const MessageBoxOptions& options = {});

}  // namespace korvana
