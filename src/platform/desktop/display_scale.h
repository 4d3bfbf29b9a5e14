#pragma once
// How large the window is drawn: a factor from 1 to 4 in steps of a quarter, from the user's
// option or setting, else from what the desktop tells other programs.
#include <functional>
#include <optional>
#include <string>

namespace korvana {

inline constexpr double kMinScale = 1, kMaxScale = 4;

// "1", "1.5", "2.25", ... from 1 to 4 in steps of 0.25; nullopt for anything else.
std::optional<double> parseScale(const std::string& text);

// What may decide the scale, first present first: --scale, KORVANA_SCALE, GDK_SCALE (times
// GDK_DPI_SCALE), the X resource Xft.dpi (÷ 96), the output scale of a Wayland display.
struct ScaleSources {
    std::optional<std::string> option{};
    std::optional<std::string> korvanaScale{};
    std::optional<std::string> gdkScale{};
    std::optional<std::string> gdkDpiScale{};
    std::optional<std::string> xftDpi{};
    std::optional<double> waylandOutputScale{};
};

struct ScaleChoice {
    double scale = 1;
    std::string error;  // a Chinese message when the option or KORVANA_SCALE is not a scale
};

ScaleChoice chooseScale(const ScaleSources& sources);

// The sources of this session: the option given, the environment, the X server's resources
// (read through x11Resource only when nothing before them decides) and the Wayland output scale
// given. The X server is the window's to ask: the command line does not load its library.
ScaleSources sessionScaleSources(const std::optional<std::string>& option, std::optional<double> waylandOutputScale,
                                 const std::function<std::optional<std::string>(const std::string&)>& x11Resource);

// The message for a --scale value that is not a scale.
std::string badScaleMessage(const std::string& name, const std::string& value);

}  // namespace korvana
