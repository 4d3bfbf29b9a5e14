/*
 * Checks how the display scale is parsed, chosen among several sources and collected from the
 * session. parseScale accepts or rejects one text, chooseScale goes through the sources in a fixed
 * order and yields a scale or an error, and sessionScaleSources gathers the inputs, calling its
 * lookup for Xft.dpi only if that can still matter.
 */
#include <gtest/gtest.h>

#include "platform/desktop/display_scale.h"

#include "support/scoped_variable.h"

namespace korvana {
namespace {

TEST(ParseScale, AcceptsQuarterStepsFromOneToFour) {
    struct Case {
        const char* text;
        std::optional<double> scale;
    };
    // The whole text must be the number, so "2x" and " 2" are refused. 1.1 and 2.2 lie within the
    // range but are not multiples of 0.25.
    const Case cases[] = {
        {"1", 1},       {"1.25", 1.25}, {"1.5", 1.5}, {"2", 2},          {"2.75", 2.75},
        {"4", 4},       {"4.0", 4},     {"0.75", {}}, {"4.25", {}},      {"1.1", {}},
        {"2.2", {}},    {"", {}},       {"abc", {}},  {"2x", {}},        {" 2", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseScale(c.text), c.scale) << c.text;
}

TEST(ChooseScale, TakesTheFirstSourceThatDecides) {
    struct Case {
        const char* what;
        ScaleSources sources;
        double scale;
    };
    // The order is the option, KORVANA_SCALE, GDK_SCALE times GDK_DPI_SCALE, Xft.dpi, then
    // Wayland. Xft.dpi is divided by 96 and rounded to a quarter: 200 gives about 2.08 and so 2.
    // The value 110 gives about 1.15, whose nearest quarter is 1.25, yet 1 is expected, so a small
    // enlargement is dropped. Results are held between 1 and 4: 3 times 2 gives 4.
    const Case cases[] = {
        {"nothing set", {}, 1},
        {"the option wins over everything",
         {.option = "1.5", .korvanaScale = "3", .gdkScale = "2", .xftDpi = "192", .waylandOutputScale = 2}, 1.5},
        {"KORVANA_SCALE before the desktop's", {.korvanaScale = "2.5", .gdkScale = "2", .xftDpi = "96"}, 2.5},
        {"GDK_SCALE", {.gdkScale = "2", .xftDpi = "96"}, 2},
        {"GDK_SCALE times GDK_DPI_SCALE", {.gdkScale = "2", .gdkDpiScale = "1.5"}, 3},
        {"the product rounded to a quarter", {.gdkScale = "1", .gdkDpiScale = "1.3"}, 1.25},
        {"GDK_SCALE beyond four is kept at four", {.gdkScale = "3", .gdkDpiScale = "2"}, 4},
        {"GDK_DPI_SCALE below one shrinks no further than one", {.gdkScale = "1", .gdkDpiScale = "0.5"}, 1},
        {"GDK_DPI_SCALE alone is not a scale", {.gdkDpiScale = "2", .xftDpi = "144"}, 1.5},
        {"a GDK_SCALE that is no number passes to Xft.dpi", {.gdkScale = "big", .xftDpi = "192"}, 2},
        {"Xft.dpi 96", {.xftDpi = "96"}, 1},
        {"Xft.dpi 110 is too little to scale", {.xftDpi = "110"}, 1},
        {"Xft.dpi 120", {.xftDpi = "120"}, 1.25},
        {"Xft.dpi 144", {.xftDpi = "144"}, 1.5},
        {"Xft.dpi 168", {.xftDpi = "168"}, 1.75},
        {"Xft.dpi 192", {.xftDpi = "192"}, 2},
        {"Xft.dpi 200 rounds to the nearest quarter", {.xftDpi = "200"}, 2},
        {"Xft.dpi 288", {.xftDpi = "288"}, 3},
        {"Xft.dpi 1000 is kept at four", {.xftDpi = "1000"}, 4},
        {"Xft.dpi 72 is below one", {.xftDpi = "72"}, 1},
        {"Xft.dpi with a fraction", {.xftDpi = "143.9"}, 1.5},
        {"an Xft.dpi that is no number passes to Wayland", {.xftDpi = "x", .waylandOutputScale = 2}, 2},
        {"the Wayland output scale", {.waylandOutputScale = 1.5}, 1.5},
    };
    for (const Case& c : cases) {
        const ScaleChoice choice = chooseScale(c.sources);
        // Comparing doubles for equality works here because quarter steps have an exact binary
        // form.
        EXPECT_EQ(choice.scale, c.scale) << c.what;
        EXPECT_EQ(choice.error, "") << c.what;
    }
}

TEST(ChooseScale, AnOptionOrKorvanaScaleThatIsNoScaleIsAnError) {
    struct Case {
        ScaleSources sources;
        const char* message;
    };
    // These two sources do not pass a bad value on: "1.3" is an error although KORVANA_SCALE holds
    // a usable 2. A bad GDK_SCALE or Xft.dpi only gives way to the next source.
    const Case cases[] = {
        {{.option = "5"}, "--scale 的值无效：“5”"},
        {{.option = "1.3", .korvanaScale = "2"}, "--scale 的值无效：“1.3”"},
        {{.korvanaScale = "large", .gdkScale = "2"}, "KORVANA_SCALE 的值无效：“large”"},
        {{.korvanaScale = "0.5"}, "KORVANA_SCALE 的值无效：“0.5”"},
    };
    for (const Case& c : cases) {
        const ScaleChoice choice = chooseScale(c.sources);
        // A search from the end limited to position 0 can match only at the start, so the message
        // must begin with the expected text; what follows it must name the range from 1 to 4.
        EXPECT_EQ(choice.error.rfind(c.message, 0), 0u) << choice.error;
        EXPECT_NE(choice.error.find("1 到 4"), std::string::npos) << choice.error;
    }
}

// The X server is asked for Xft.dpi only when nothing before it decides; a GDK_SCALE that is no
// scale decides nothing.
TEST(SessionScaleSources, AsksForXftDpiOnlyWhenNothingBeforeItDecides) {
    struct Case {
        std::optional<std::string> option;
        const char* korvanaScale;
        const char* gdkScale;
        bool asked;
        double scale;
    };
    // A scale of 2 can come only from the lookup's 192 divided by 96, so it confirms that the
    // answer was used. A GDK_SCALE of 0 or -2 is a number but no scale, and the lookup is still
    // made.
    const Case cases[] = {
        {{}, "", "", true, 2},          {{}, "", "abc", true, 2},      {{}, "", "0", true, 2},
        {{}, "", "-2", true, 2},        {{}, "", "1.5", false, 1.5},   {{}, "3", "abc", false, 3},
        {"1.25", "", "abc", false, 1.25},
    };
    for (const Case& c : cases) {
        // All three variables are set for the length of one round, so the environment the tests
        // run in cannot decide the result.
        const test::ScopedVariable korvana("KORVANA_SCALE", c.korvanaScale), gdk("GDK_SCALE", c.gdkScale),
            gdkDpi("GDK_DPI_SCALE", "");
        bool asked = false;
        const ScaleSources sources = sessionScaleSources(c.option, std::nullopt, [&](const std::string& name) {
            asked = true;
            // Answers for Xft.dpi alone; a lookup under another name would find nothing and the
            // expected 2 would not come out.
            return name == "Xft.dpi" ? std::optional<std::string>("192") : std::nullopt;
        });
        EXPECT_EQ(asked, c.asked) << c.gdkScale;
        EXPECT_EQ(chooseScale(sources).scale, c.scale) << c.gdkScale;
    }
}

}  // namespace
}  // namespace korvana
