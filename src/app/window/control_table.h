#pragma once
// The main window as data: one row per control (name, kind, place, size, caption, look, page,
// click handler) and one table of what each tab shows and hides. The code that creates the
// controls and switches pages reads these tables.
#include <array>
#include <string_view>
#include <variant>
#include <vector>

#include "app/window/commands.h"
#include "app/window/window_controls.h"

namespace korvana {

// The tabs, in the order of the page table's columns.
enum class Tab { Home, Beautify, Tools, Settings };

// How a control is drawn: the create options its row stands for.
enum class ControlLook {
    Tab,            // font size 25, glow, rounded 7, alpha 120
    Launch,         // font size 30, glow, rounded 7
    Plain,          // the kind's defaults
    Button15,       // font size 15
    WhiteText,      // white text
    WhiteText18,    // white text, font size 18
    ViewTitle,      // white text, font size 15, glow
    DropHint,       // grey text, font size 56, drawn disabled
    SingleLine,
    MultiLine,      // vertical scroll bar only
    WhiteCheck,
    Regions,        // the 26 regions
    HorizontalBar,  // 0 to 100
    VerticalBar,    // 0 to 1000000
    Report,         // a report list with a header
    Picture,        // the row's picture, stretched
};

// Which page or view shows a control; it decides what a tab or a view switches.
enum class Page {
    Tabs,             // the four tabs: every page, not in a view
    Always,           // never switched
    CategoryView,     // switched by the tiles and backToTiles
    LibraryView,
    Beautify,         // the nine tiles
    Tools,
    ToolsAfterCheck,  // shown only by an update check
    Settings,
    Download,         // shown while a download runs
};

// When start-up creates the control.
enum class Stage { Layout, Settings, DropHint, Heroes };

using ControlRef = std::variant<Ex_Button*, Ex_Label*, Ex_Edit*, Ex_CheckBox*, Ex_ComboBox*, Ex_ProgressBar*,
                                Ex_PictureBox*, Ex_ListView*>;

struct ControlRow {
    std::string_view name;
    ControlRef control;
    float x, y, w, h;
    std::string_view caption;  // for a picture: the embedded picture's file name
    ControlLook look;
    Page page;
    Stage stage;
    Command onClick;
};

// Every control in creation order (later rows lie above earlier ones).
std::vector<ControlRow> controlTable(WindowControls& c);

enum class Shown { Show, Hide, Untouched };

struct PageRule {
    Page page;
    std::array<Shown, 4> byTab;  // home, beautify, tools, settings
};

// What each tab does to the controls of a page; pages not listed are never touched by a tab.
inline constexpr std::array<PageRule, 4> kPageRules{{
    {Page::Beautify, {Shown::Hide, Shown::Show, Shown::Hide, Shown::Hide}},
    {Page::Tools, {Shown::Hide, Shown::Hide, Shown::Show, Shown::Hide}},
    {Page::ToolsAfterCheck, {Shown::Hide, Shown::Hide, Shown::Untouched, Shown::Hide}},
    {Page::Settings, {Shown::Hide, Shown::Hide, Shown::Hide, Shown::Show}},
}};

Shown shownByTab(Page page, Tab tab);

// The control a row names, as the common control type.
Ex_Control& controlOf(const ControlRow& row);

// Creates the row's control on the window, hidden unless its page is shown at start.
void createControl(Ex_Window& window, const ControlRow& row);

}  // namespace korvana
