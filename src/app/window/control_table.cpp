/*
 * Lays out the main window as rows of data and turns a row into a real toolkit control.
 * controlTable fills the rows with pointers to the members of the WindowControls it is given, so
 * that object must stay in place while the rows are in use. createControl visits a row's pointer
 * with Creator, whose overload for that control type derives the create options from the row's
 * look, caption and page. Later, shownByTab looks up what a tab does to a row's page, and
 * controlOf gives the control to apply it to.
 */
#include "app/window/control_table.h"

#include "net/player_query.h"
#include "net/weekly_heroes.h"
#include "toolkit/toolkit.h"

namespace korvana {
namespace {

constexpr Argb kWhite = argb(210, 255, 255, 255);  // white at the default text alpha
constexpr Argb kHintGrey = argb(210, 128, 128, 128);

// Serves buttons and check boxes alike, since both are created from ButtonOptions. A look sets
// just the fields in which it differs; Plain falls to the default case and keeps the toolkit's own
// values. Visibility is filled in by Creator.
ButtonOptions buttonOptions(const ControlRow& row) {
    ButtonOptions o{.caption = std::string(row.caption)};
    switch (row.look) {
    case ControlLook::Tab: o.fontSize = 25, o.effect = 3, o.rounded = 7; break;
    case ControlLook::Launch: o.fontSize = 30, o.effect = 3, o.rounded = 7; break;
    case ControlLook::Button15: o.fontSize = 15; break;
    case ControlLook::WhiteCheck: o.textColour = kWhite; break;
    default: break;
    }
    return o;
}

// Labels start out white, so WhiteText needs no case of its own and the other looks change only
// what differs.
LabelOptions labelOptions(const ControlRow& row) {
    LabelOptions o{.text = std::string(row.caption), .textColour = kWhite};
    switch (row.look) {
    case ControlLook::WhiteText18: o.fontSize = 18; break;
    // Trimming is what cuts a title too long for its width with "…" instead of letting it run on.
    case ControlLook::ViewTitle: o.fontSize = 15, o.effect = 3, o.trimming = StringTrimming::EllipsisCharacter; break;
    // Replaces the white set above with grey.
    case ControlLook::DropHint: o.textColour = kHintGrey, o.fontSize = 56; break;
    default: break;
    }
    return o;
}

// Pages other than these two are created hidden and wait for a tab, a view or some other event to
// show them. The window thus starts out as the Home column of kPageRules leaves it, with the
// listed pages hidden.
bool shownAtStart(Page page) { return page == Page::Tabs || page == Page::Always; }

// Visitor with one overload per pointer type in ControlRef; a type added there without an overload
// here won't compile. It holds references to the window and the row, so it must not outlive the
// call that made it.
struct Creator {
    Ex_Window& window;
    const ControlRow& row;
    std::optional<bool> visible() const { return shownAtStart(row.page); }

    void operator()(Ex_Button* b) const {
        ButtonOptions o = buttonOptions(row);
        o.visible = visible();
        b->Create(window, row.x, row.y, row.w, row.h, o);
        // Only the Tab look gets this alpha; Launch shares its effect and rounding but stays as
        // created.
        if (row.look == ControlLook::Tab) b->Alpha(120);
    }
    void operator()(Ex_CheckBox* b) const {
        ButtonOptions o = buttonOptions(row);
        o.visible = visible();
        b->Create(window, row.x, row.y, row.w, row.h, o);
    }
    void operator()(Ex_Label* l) const {
        LabelOptions o = labelOptions(row);
        o.visible = visible();
        l->Create(window, row.x, row.y, row.w, row.h, o);
        // The hint's look covers more than its options: the label is also disabled once it has
        // been created.
        if (row.look == ControlLook::DropHint) l->Disabled(true);
    }
    void operator()(Ex_Edit* e) const {
        // MultiLine decides two options together: the edit takes several lines and gets scroll bar
        // value 2. Other looks pass nullopt, which leaves the scroll bars at the toolkit's
        // default.
        e->Create(window, row.x, row.y, row.w, row.h,
                  {.text = std::string(row.caption),
                   .multiLine = row.look == ControlLook::MultiLine,
                   .scrollBars = row.look == ControlLook::MultiLine ? std::optional<int>(2) : std::nullopt,
                   .visible = visible()});
    }
    void operator()(Ex_ComboBox* c) const {
        // Copies the names in the order of kRegions, so an item's index in the list is also its
        // index in that table. The caption is the text shown before a region is picked.
        std::vector<std::string> regions;
        for (const Region& region : kRegions) regions.emplace_back(region.name);
        c->Create(window, row.x, row.y, row.w, row.h,
                  {.text = std::string(row.caption), .items = std::move(regions), .visible = visible()});
    }
    void operator()(Ex_ProgressBar* p) const {
        // The look sets the scale as well as the direction: half full is position 500000 on the
        // vertical bar but 50 on the horizontal one. Code that moves a bar must use the matching
        // range.
        const bool vertical = row.look == ControlLook::VerticalBar;
        p->Create(window, row.x, row.y, row.w, row.h,
                  {.position = 0, .minimum = 0, .maximum = vertical ? 1000000 : 100, .vertical = vertical,
                   .visible = visible()});
    }
    void operator()(Ex_PictureBox* p) const {
        // For a picture the caption is an asset name, not text to show. If the lookup yields
        // nothing, nullopt is passed and the box is created without an image.
        const std::string_view picture = embeddedAsset(row.caption);
        p->Create(window, row.x, row.y, row.w, row.h,
                  {.imageBytes = picture.empty() ? std::nullopt : std::optional<std::string>(picture),
                   .placement = 1,
                   .visible = visible()});
    }
    void operator()(Ex_ListView* l) const {
        l->Create(window, row.x, row.y, row.w, row.h, {.style = 0, .headerFlags = 1, .visible = visible()});
    }
};

}  // namespace

// Joins four groups in a fixed order: the tabs and views, the tiles, the controls of the pages,
// and the hero pictures. The order matters because it decides which control lies on top where two
// overlap.
std::vector<ControlRow> controlTable(WindowControls& c) {
    // Comes to 150. The 208 is categoryTitleLabel's x and the 358 is repeated in
    // packageVersionLabel's row, so moving either label means changing this line too.
    constexpr float kTitleWidth = 358 - 208;  // up to packageVersionLabel's left edge
    using enum ControlLook;
    using P = Page;
    using S = Stage;
    // Here the bare word Tab is the look from ControlLook, not the enum of tabs; pages and stages
    // keep their prefix because both have a Settings. The buttons of the category view, and
    // looksButton in the library view, take the same places as the tabs, so these groups must not
    // be visible together.
    std::vector<ControlRow> rows = {
        {"homeTab", &c.homeTab, 0, 80, 160, 72, "首页", Tab, P::Tabs, S::Layout, kShowHome},
        {"beautifyTab", &c.beautifyTab, 0, 168, 160, 72, "美化", Tab, P::Tabs, S::Layout, kShowBeautify},
        {"toolsTab", &c.toolsTab, 0, 256, 160, 72, "工具", Tab, P::Tabs, S::Layout, kShowTools},
        {"settingsTab", &c.settingsTab, 0, 344, 160, 72, "设置", Tab, P::Tabs, S::Layout, kShowSettings},
        {"launchGameButton", &c.launchGameButton, 650, 433, 135, 50, "启动游戏", Launch, P::Always, S::Layout, kLaunchGame},
        {"mountButton", &c.mountButton, 0, 80, 160, 72, "挂载", Tab, P::CategoryView, S::Layout, kMountItem},
        {"previousButton", &c.previousButton, 0, 168, 160, 72, "上一个", Tab, P::CategoryView, S::Layout, kPreviousItem},
        {"nextButton", &c.nextButton, 0, 256, 160, 72, "下一个", Tab, P::CategoryView, S::Layout, kNextItem},
        {"backButton", &c.backButton, 0, 344, 160, 72, "返回", Tab, P::CategoryView, S::Layout, kBackToTiles},
        // The title ends where the package version begins: a long title is cut with "…".
        {"categoryTitleLabel", &c.categoryTitleLabel, 208, 54, kTitleWidth, 35, "", ViewTitle, P::CategoryView, S::Layout, kNoCommand},
        // The library view's first button, where the category view has 挂载.
        {"looksButton", &c.looksButton, 0, 80, 160, 72, "方案", Tab, P::LibraryView, S::Layout, kShowLooks},
        {"libraryList", &c.libraryList, 184, 80, 576, 336, "", Report, P::LibraryView, S::Layout, kNoCommand},
        {"动画框", &c.动画框, 208, 80, 552, 336, "", Picture, P::CategoryView, S::Layout, kNoCommand},
    };
    // Left edges of the three columns and top edges of the three rows in the tile grid.
    constexpr float kTileX[] = {246, 458, 662};
    constexpr float kTileY[] = {41, 169, 297};
    constexpr std::string_view kTilePictures[] = {"tile_1.png", "tile_2.png", "tile_3.png", "tile_4.png", "tile_5.png",
                                                  "tile_6.png", "tile_7.png", "tile_8.png", "tile_9.png"};
    // Fills the grid row by row: t = 5 gives column 2 and row 1, so x 662 and y 169, with
    // tile_6.png and the command for tile 6. The arrays here have room for nine tiles, so
    // kCategoryTiles must not exceed 9.
    for (int t = 0; t < kCategoryTiles; ++t)
        rows.push_back({"categoryTiles", &c.categoryTiles[static_cast<size_t>(t)], kTileX[t % 3], kTileY[t / 3], 120,
                        120, kTilePictures[t], Picture, P::Beautify, S::Layout, static_cast<Command>(kOpenTile1 + t)});
    // Rows mostly grouped by page. The two ToolsAfterCheck buttons sit among the Tools controls
    // but have a page of their own, so that opening the Tools tab doesn't reveal them. A stage
    // other than Layout marks a control for a different step of start-up. dropHintLabel overlaps
    // libraryList and has to come after it to lie above it.
    const std::vector<ControlRow> pages = {
        {"quickResetButton", &c.quickResetButton, 274, 173, 82, 31, "快速重置", Button15, P::Tools, S::Layout, kQuickReset},
        {"queryButton", &c.queryButton, 424, 173, 82, 31, "查询", Button15, P::Tools, S::Layout, kQueryPlayer},
        {"roleNameEdit", &c.roleNameEdit, 274, 141, 232, 23, "", SingleLine, P::Tools, S::Layout, kNoCommand},
        {"regionCombo", &c.regionCombo, 274, 106, 232, 30, "双击打开大区列表", Regions, P::Tools, S::Layout, kNoCommand},
        {"roleNameLabel", &c.roleNameLabel, 220, 140, 80, 24, "角色名：", WhiteText, P::Tools, S::Layout, kNoCommand},
        {"regionNameLabel", &c.regionNameLabel, 220, 108, 80, 24, "大区名：", WhiteText, P::Tools, S::Layout, kNoCommand},
        {"queryTitleLabel", &c.queryTitleLabel, 274, 73, 170, 40, "          Rank及战斗力查询", WhiteText, P::Tools, S::Layout, kNoCommand},
        {"toolsProgressBar", &c.toolsProgressBar, 556, 296, 218, 16, "", HorizontalBar, P::Tools, S::Layout, kNoCommand},
        {"updateHeaderLabel", &c.updateHeaderLabel, 552, 80, 128, 24, "            版本更新", WhiteText, P::Tools, S::Layout, kNoCommand},
        {"currentVersionCaptionLabel", &c.currentVersionCaptionLabel, 552, 108, 64, 19, "当前版本：", WhiteText, P::Tools, S::Layout, kNoCommand},
        {"currentVersionLabel", &c.currentVersionLabel, 610, 108, 64, 19, "1.4.5修复", WhiteText, P::Tools, S::Layout, kNoCommand},
        {"latestVersionCaptionLabel", &c.latestVersionCaptionLabel, 552, 135, 64, 19, "最新版本：", WhiteText, P::Tools, S::Layout, kNoCommand},
        {"latestVersionLabel", &c.latestVersionLabel, 610, 135, 64, 19, "", WhiteText, P::Tools, S::Layout, kNoCommand},
        {"checkUpdateButton", &c.checkUpdateButton, 696, 98, 80, 28, "检测更新", Plain, P::Tools, S::Layout, kCheckForUpdate},
        {"manualDownloadButton", &c.manualDownloadButton, 696, 130, 80, 28, "手动下载", Plain, P::ToolsAfterCheck, S::Layout, kManualDownloadPage},
        {"updateSummaryCaptionLabel", &c.updateSummaryCaptionLabel, 552, 160, 88, 24, "更新摘要：", WhiteText, P::Tools, S::Layout, kNoCommand},
        {"updateSummaryEdit", &c.updateSummaryEdit, 554, 187, 222, 96, "", MultiLine, P::Tools, S::Layout, kNoCommand},
        {"fullPackageButton", &c.fullPackageButton, 273, 251, 104, 40, "下载完整美化包", Plain, P::Tools, S::Layout, kFullPackagePage},
        {"deleteInstalledButton", &c.deleteInstalledButton, 273, 297, 104, 40, "删除已安装美化包", Plain, P::Tools, S::Layout, kDeleteInstalled},
        {"restoreEnvironmentButton", &c.restoreEnvironmentButton, 411, 251, 96, 40, "恢复环境", Plain, P::Tools, S::Layout, kRestoreEnvironment},
        {"repairHeaderLabel", &c.repairHeaderLabel, 273, 214, 150, 40, "            修复游戏环境", WhiteText, P::Tools, S::Layout, kNoCommand},
        {"packagePatchButton", &c.packagePatchButton, 411, 297, 96, 40, "美化包补丁", Plain, P::ToolsAfterCheck, S::Layout, kPatchPage},
        {"checkRepairButton", &c.checkRepairButton, 273, 343, 104, 40, "检查与修复", Plain, P::Tools, S::Layout, kCheckAndRepair},
        {"gamePathLabel", &c.gamePathLabel, 245, 88, 176, 32, "游戏路径：", WhiteText18, P::Settings, S::Layout, kNoCommand},
        {"gameFolderEdit", &c.gameFolderEdit, 248, 128, 420, 28, "", SingleLine, P::Settings, S::Layout, kNoCommand},
        {"savePathCheck", &c.savePathCheck, 240, 168, 130, 24, "是否游戏保存路径", WhiteCheck, P::Settings, S::Layout, kSaveGameFolderSetting},
        {"setGamePathButton", &c.setGamePathButton, 686, 126, 88, 32, "设置游戏路径", Plain, P::Settings, S::Layout, kChooseGameFolder},
        {"downloadProgressBar", &c.downloadProgressBar, 168, 80, 18, 336, "", VerticalBar, P::Download, S::Layout, kNoCommand},
        {"autoUpdateCheck", &c.autoUpdateCheck, 240, 190, 130, 24, "是否自动检测更新", WhiteCheck, P::Settings, S::Settings, kSaveUpdateCheckSetting},
        {"packageVersionLabel", &c.packageVersionLabel, 358, 54, 500, 35, "", ViewTitle, P::CategoryView, S::Settings, kNoCommand},
        {"dropHintLabel", &c.dropHintLabel, 250, 100, 500, 200, "请拖入您的美化包", DropHint, P::LibraryView, S::DropHint, kNoCommand},
        {"libraryFilterLabel", &c.libraryFilterLabel, 184, 52, 576, 24, "", WhiteText, P::LibraryView, S::Layout, kNoCommand},
    };
    // Appended after the tiles so that the order of creation is kept.
    rows.insert(rows.end(), pages.begin(), pages.end());
    // Makes one 50 by 50 box for each left edge in kHeroBoxLeft, so heroPictures needs at least as
    // many entries. They start with a placeholder picture and, being on the Always page, are
    // visible from the start.
    for (size_t k = 0; k < kHeroBoxLeft.size(); ++k)
        rows.push_back({"heroPictures", &c.heroPictures[k], static_cast<float>(kHeroBoxLeft[k]), 432, 50, 50,
                        "hero_placeholder.png", Picture, P::Always, S::Heroes, kNoCommand});
    return rows;
}

// Finds the page's rule and uses the tab's number as the column, so Tab and byTab must keep the
// same order. Tools with Tab::Home reads column 0 and gives Hide; ToolsAfterCheck with Tab::Tools
// reads column 2 and gives Untouched, which leaves those buttons as they were.
Shown shownByTab(Page page, Tab tab) {
    for (const PageRule& rule : kPageRules)
        if (rule.page == page) return rule.byTab[static_cast<size_t>(tab)];
    // Pages without a rule, such as Always or the two views, end here and are left to other code.
    return Shown::Untouched;
}

// std::visit needs the same return type for every alternative, hence the explicit conversion to
// Ex_Control*. The result is dereferenced unchecked, so a row must hold a non-null pointer.
Ex_Control& controlOf(const ControlRow& row) {
    return *std::visit([](auto* control) -> Ex_Control* { return control; }, row.control);
}

// The temporary Creator lasts until the visit has returned, which is long enough for the
// references it holds.
void createControl(Ex_Window& window, const ControlRow& row) { std::visit(Creator{window, row}, row.control); }

}  // namespace korvana
