/*
 * Picks the window's scale from the first source that decides: the option, KORVANA_SCALE, the GDK
 * variables, Xft.dpi, the Wayland output's scale, else 1. sessionScaleSources gathers the values
 * and chooseScale weighs them without reading the environment itself. The first two must be exact,
 * and a bad value there gives 1 with a message; desktop settings are rounded or passed over
 * silently.
 */
#include "platform/desktop/display_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>


namespace korvana {
namespace {

// The whole text must be one finite number: "1.5x", " 2", "inf" and an empty text give nullopt.
// from_chars expects a decimal point in every locale.
std::optional<double> number(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The nearest quarter, kept within the scales the window supports.
double roundedScale(double value) {
    return std::clamp(std::round(value * 4) / 4, kMinScale, kMaxScale);
}

// A variable set to nothing counts as unset, so an empty KORVANA_SCALE brings no error message.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// GDK_SCALE (times GDK_DPI_SCALE) when it is a positive number.
std::optional<double> gdkScaleOf(const std::optional<std::string>& gdkScale, const std::optional<std::string>& gdkDpiScale) {
    const double scale = gdkScale ? number(*gdkScale).value_or(0) : 0;
    if (scale <= 0) return std::nullopt;
    const double dpiScale = gdkDpiScale ? number(*gdkDpiScale).value_or(0) : 0;
    // An unusable GDK_DPI_SCALE counts as 1. With 2 and 0.8 the product is 1.6, which chooseScale
    // rounds to 1.5.
    return scale * (dpiScale > 0 ? dpiScale : 1);
}

}  // namespace

std::optional<double> parseScale(const std::string& text) {
    std::optional<double> value = number(text);
    if (!value || *value < kMinScale || *value > kMaxScale) return std::nullopt;
    // Quarters are exact in binary, so equality is a sound test: 1.25 * 4 is 5 and passes, 1.3 * 4
    // is about 5.2 and fails.
    if (std::round(*value * 4) != *value * 4) return std::nullopt;
    return value;
}

std::string badScaleMessage(const std::string& name, const std::string& value) {
    return name + " 的值无效：“" + value + "”（应为 1 到 4 之间、以 0.25 为步长的数，如 1.5 或 2）";
}

ScaleChoice chooseScale(const ScaleSources& sources) {
    for (const auto& [name, text] : {std::pair{"--scale", sources.option}, std::pair{"KORVANA_SCALE", sources.korvanaScale}}) {
        if (!text) continue;
        if (std::optional<double> scale = parseScale(*text)) return {*scale, {}};
        // A bad option ends the search here, even when KORVANA_SCALE holds a good value.
        return {1, badScaleMessage(name, *text)};
    }
    // The desktop's own settings are taken as far as they make sense; others are passed over.
    if (const auto scale = gdkScaleOf(sources.gdkScale, sources.gdkDpiScale)) return {roundedScale(*scale), {}};
    if (sources.xftDpi) {
        if (std::optional<double> dpi = number(*sources.xftDpi); dpi && *dpi > 0) {
            // A screen only a little denser than 96 dpi keeps the window at its own size.
            const double ratio = *dpi / 96;
            // 108 dpi gives 1.125, which rounding alone would lift to 1.25; it stays at 1, while
            // 144 dpi gives 1.5.
            return {ratio < 1.25 ? 1 : roundedScale(ratio), {}};
        }
    }
    if (sources.waylandOutputScale && *sources.waylandOutputScale > 0)
        return {roundedScale(*sources.waylandOutputScale), {}};
    return {1, {}};
}

// x11Resource is called only when no source ahead of Xft.dpi decides, so an empty xftDpi does not
// mean the desktop has none.
ScaleSources sessionScaleSources(const std::optional<std::string>& option, std::optional<double> waylandOutputScale,
                                 const std::function<std::optional<std::string>(const std::string&)>& x11Resource) {
    ScaleSources sources;
    sources.option = option;
    sources.korvanaScale = environment("KORVANA_SCALE");
    sources.gdkScale = environment("GDK_SCALE");
    sources.gdkDpiScale = environment("GDK_DPI_SCALE");
    sources.waylandOutputScale = waylandOutputScale;
    // An unusable GDK_SCALE decides nothing: Xft.dpi comes next.
    if (!option && !sources.korvanaScale && !gdkScaleOf(sources.gdkScale, sources.gdkDpiScale))
        sources.xftDpi = x11Resource("Xft.dpi");
    return sources;
}

}  // namespace korvana
