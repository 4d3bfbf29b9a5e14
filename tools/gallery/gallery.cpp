// A window with every kind of drawn control, the caption buttons and a button per message-box
// set: to look at the toolkit and to take screenshots of it.
//   korvana_gallery                    opens the window
//   korvana_gallery --screenshot a.png draws the window once into a PNG file and exits
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/combo_box.h"
#include "toolkit/edit.h"
#include "toolkit/label.h"
#include "toolkit/list_view.h"
#include "toolkit/message_box.h"
#include "toolkit/popup_menu.h"
#include "toolkit/small_controls.h"
#include "toolkit/text_control.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"

using namespace korvana;

namespace {

// A background picture made here, so the gallery needs no files.
std::string backgroundPicture() {
    Bitmap picture(790, 490);
    Graphics g(picture);
    g.fillLinearGradient({0, 0, 790, 490}, {0, 0, 790, 490}, argb(255, 24, 52, 92), argb(255, 70, 30, 88), true);
    // The discs step 60 pixels to the right and cycle through three heights, 300, 340 and 380. The
    // last starts at x = 700 and ends at 790, exactly the picture's right edge. They are 90 wide,
    // so neighbours overlap and their faint white adds up there.
    for (int i = 0; i < 12; ++i)
        FillRoundRect(g, {static_cast<float>(40 + i * 60), static_cast<float>(300 + (i % 3) * 40), 90, 90}, 90,
                      argb(30, 255, 255, 255));
    return encodePng(picture);
}

// Owns the window, its controls and the menu. open() has to succeed before id() and window() are
// of use, and the object must stay in place afterwards because the event handlers keep its
// address.
class Gallery {
public:
    bool open(Host& host) {
        WindowSetup setup;
        setup.title = "Korvana 控件一览";
        Rect area = host.workArea();
        // Centres the 800 x 500 window in the work area, whose origin need not be (0, 0).
        setup.rect = {area.x + (area.w - 800) / 2, area.y + (area.h - 500) / 2, 800, 500};
        setup.maximizeBox = setup.minimizeBox = true;
        id_ = host.createWindow(setup);
        if (!window_.Attach(id_, {.backgroundImage = backgroundPicture(), .backgroundColour = kNoColour,
                                  .flags = 1 | 2 | 4 | 8 | 16 | 32 | 64 | 128, .imageMode = 1, .resizable = true}))
            return false;
        window_.SetCloseEffect(2);
        // Controls are created on the window, so this has to wait until Attach has succeeded.
        build(host);
        return true;
    }
    WindowId id() const { return id_; }
    Ex_Window& window() { return window_; }

private:
    template <typename T>
    T& add() {
        // Each control gets its own heap object, so the returned reference and the pointers held
        // in handlers stay valid while the vector grows and moves its entries.
        auto control = std::make_unique<T>();
        T& ref = *control;
        controls_.push_back(std::move(control));
        return ref;
    }

    // Creates the controls and hooks their handlers. The handlers run long after this function has
    // returned, so they may hold only copies, members of this object, the host and controls owned
    // by controls_.
    void build(Host& host) {
        const Argb white = argb(255, 255, 255, 255);
        auto& title = add<Ex_Label>();
        title.Create(window_, 20, 40, 300, 34, {.text = "控件一览", .textColour = white, .fontSize = 22, .effect = 3});

        const char* tabs[] = {"首页", "美化", "工具", "设置"};
        for (int i = 0; i < 4; ++i) {
            auto& tab = add<Ex_Button>();
            // Tabs are 72 high and 76 apart: 80, 156, 232 and 308. The last ends at 380, leaving
            // 20 pixels to the button below.
            tab.Create(window_, 20, static_cast<float>(80 + i * 76), 160, 72,
                       {.caption = tabs[i], .textColour = white, .fontSize = 25, .effect = 3, .rounded = 7});
            tab.Alpha(120);
        }
        auto& launch = add<Ex_Button>();
        launch.Create(window_, 20, 400, 135, 50, {.caption = "启动游戏", .textColour = white, .fontSize = 30, .effect = 3});

        // message-box sets, one button each
        const char* sets[] = {"确认框", "确认/取消", "放弃/重试/忽略", "是/否/取消", "是/否", "重试/取消"};
        // Runs parallel to sets: entry i gives the icon for the set with number i.
        const int icons[] = {MB_ICONINFORMATION, MB_ICONWARNING, MB_ICONERROR, MB_ICONQUESTION, MB_ICONQUESTION, MB_USERICON};
        for (int i = 0; i < 6; ++i) {
            auto& button = add<Ex_Button>();
            // Three to a row: button 4 gets column 1 and row 1, so it lands at (300, 112).
            button.Create(window_, static_cast<float>(200 + (i % 3) * 100), static_cast<float>(80 + (i / 3) * 32), 94, 26,
                          {.caption = sets[i]});
            // icons is captured by value, which copies the whole array; a reference would point
            // into a function that has ended by the time of the click.
            button.HookEvent(EV_CLICK, [this, i, icons](Ex_Control&, unsigned, WParam, LParam) {
                // The loop index doubles as the button set passed to the box, so the order of the
                // captions above has to follow the numbering of the sets: 0 is OK alone, 4 is yes
                // and no.
                int answer = Ex_MessageBox(id_, std::string("这是第 ") + std::to_string(i) + " 组按钮。\n按下任一按钮看看结果。",
                                           {.buttons = i, .icon = icons[i], .showEffect = 7, .closeEffect = 2});
                status_->Caption("消息框返回 " + std::to_string(answer));
            });
        }
        auto& longText = add<Ex_Button>();
        longText.Create(window_, 200, 144, 94, 26, {.caption = "长文本"});
        longText.HookEvent(EV_CLICK, [this](Ex_Control&, unsigned, WParam, LParam) {
            Ex_MessageBox(id_, "这是一段很长很长的提示文字，用来看看消息框会不会随着文字变宽，并且重新居中显示在屏幕上。",
                          {.title = "Korvana", .icon = MB_ICONWARNING, .showEffect = 7, .closeEffect = 2});
        });
        auto& worker = add<Ex_Button>();
        worker.Create(window_, 300, 144, 94, 26, {.caption = "后台线程"});
        worker.HookEvent(EV_CLICK, [this, &host](Ex_Control&, unsigned, WParam, LParam) {
            // The thread takes a copy of the window's id, so it does not reach into this object
            // while it runs.
            WindowId owner = id_;
            std::thread([&host, owner] {
                // a worker asks and waits for its own answer
                host.call([owner] {
                    return Ex_MessageBox(owner, "来自后台线程的提问", {.buttons = 4, .icon = MB_ICONQUESTION,
                                                                        .showEffect = 7, .closeEffect = 2});
                });
            }).detach();
        });
        auto& menuButton = add<Ex_Button>();
        menuButton.Create(window_, 400, 144, 94, 26, {.caption = "弹出菜单(&M)"});
        menu_.AddItem("打开(&O)", 1, true, "Ctrl+O");
        menu_.AddItem("导出数据(&E)", 2);
        menu_.AddSeparator();
        // Shared ownership lets the submenu outlive this local pointer: menu_ is given one too,
        // and the menu is opened only later.
        auto sub = std::make_shared<Ex_PopupMenu>();
        sub->AddItem("界面UI", 11);
        sub->AddItem("载入边框", 12);
        sub->AddItem("技能边框", 13, false);
        menu_.AddSubmenu("分配到(&A)", sub);
        menu_.AddItem("不可用的项", 3, false);
        menu_.AddItem("退出(&X)", 4);
        menuButton.HookEvent(EV_CLICK, [this, &host, &menuButton](Ex_Control&, unsigned, WParam, LParam) {
            Rect at = host.windowRect(id_);
            // Popup wants screen coordinates while a control's position is relative to the window.
            // For this button, at (400, 144) and 26 high, the menu opens 400 to the right of the
            // window's corner and 170 below it, just under the button.
            int command = menu_.Popup(id_, at.x + menuButton.Left(), at.y + menuButton.Top() + menuButton.Height());
            status_->Caption("菜单命令 " + std::to_string(command));
        });

        auto& check1 = add<Ex_CheckBox>();
        check1.Create(window_, 200, 184, 130, 24, {.caption = "是否游戏保存路径", .textColour = white});
        auto& check2 = add<Ex_CheckBox>();
        check2.Create(window_, 340, 184, 130, 24, {.caption = "是否自动检测更新", .textColour = white});
        check2.CheckState(true);
        auto& disabled = add<Ex_Button>();
        disabled.Create(window_, 480, 184, 82, 24, {.caption = "禁用"});
        disabled.Disabled(true);

        auto& edit = add<Ex_Edit>();
        edit.Create(window_, 200, 216, 300, 28, {.text = "C:\\Program Files\\英雄联盟"});
        auto& password = add<Ex_Edit>();
        password.Create(window_, 510, 216, 110, 28, {.text = "secret", .inputMode = InputPassword});
        auto& summary = add<Ex_Edit>();
        summary.Create(window_, 200, 252, 222, 96,
                       {.text = "更新内容：\n1. 修复了若干问题\n2. 新增美化包\n3. 优化下载速度\n4. 调整界面\n5. 其他改进",
                        .multiLine = true,
                        .scrollBars = 2});

        auto& combo = add<Ex_ComboBox>();
        combo.Create(window_, 430, 252, 190, 26, {.text = "双击打开大区列表"});
        for (const char* region : {"艾欧尼亚", "祖安", "诺克萨斯", "班德尔城", "皮尔特沃夫", "战争学院", "巨神峰",
                                   "雷瑟守备", "裁决之地", "黑色玫瑰", "暗影岛"})
            combo.AddItem(region);

        auto& progress = add<Ex_ProgressBar>();
        progress.Create(window_, 430, 290, 190, 16, {.position = 62});
        auto& vertical = add<Ex_ProgressBar>();
        // 700000 of 1000000 fills the bar to 70 percent.
        vertical.Create(window_, 770, 80, 18, 336, {.position = 700000, .maximum = 1000000, .vertical = true});

        auto& picture = add<Ex_PictureBox>();
        picture.Create(window_, 430, 314, 200, 40, {.imageBytes = std::string(embeddedAsset("msgbox_icons.png")), .placement = 1});

        auto& list = add<Ex_ListView>();
        list.Create(window_, 200, 356, 560, 110, {.style = 0, .headerFlags = 1});
        list.InsertColumn(0, "挂载项名称", 150);
        // A column of width 0 takes no room but still counts, so the texts below go to columns 2
        // to 5 with the package name in this unseen one.
        list.InsertColumn(0, "", 0);
        list.InsertColumn(0, "挂载状态", 70);
        list.InsertColumn(0, "美化项", 100);
        list.InsertColumn(0, "备注时间", 150);
        const char* names[] = {"炫彩界面", "金色载入边框", "冰霜守卫", "暗夜大龙", "星空背景", "简约技能框"};
        for (int i = 0; i < 6; ++i) {
            int row = list.InsertRow(std::nullopt, names[i]);
            // Columns are numbered from 1 in the order they were added. The name given to
            // InsertRow is the first, and the state in column 3 belongs under the third heading.
            list.SetItemText(row, 2, "package" + std::to_string(i) + ".zip");
            list.SetItemText(row, 3, i % 2 ? "已挂载" : "未挂载");
            list.SetItemText(row, 4, "界面UI");
            list.SetItemText(row, 5, "2026-12-1" + std::to_string(i) + " 20:00");
        }

        auto& tiles = add<Ex_ListView>();
        tiles.Create(window_, 640, 80, 124, 150, {.style = 1});
        tiles.InsertColumn(0, "名称", 60);
        tiles.InsertColumn(0, "状态", 60);
        // Ten tiles in a view 150 pixels high, with alternating states: even i gives the unmounted
        // text and odd i the mounted one.
        for (int i = 0; i < 10; ++i) {
            int row = tiles.InsertRow(std::nullopt, "图块" + std::to_string(i + 1));
            tiles.SetItemText(row, 2, i % 2 ? "已挂载" : "未挂载");
        }

        auto& editableCombo = add<Ex_ComboBox>();
        editableCombo.Create(window_, 640, 240, 124, 26, {.text = "可输入", .editable = true});
        for (const char* item : {"甲", "乙", "丙"}) editableCombo.AddItem(item);

        auto& hint = add<Ex_Label>();
        hint.Create(window_, 640, 40, 140, 30, {.text = "请拖入您的美化包", .textColour = MakeArgb(makeRgb(128, 128, 128), 255), .fontSize = 14});
        hint.Disabled(true);
        // The handlers above use status_ although it is set only here. That works because they run
        // on clicks, and messages are not dispatched until open() has returned.
        status_ = &add<Ex_Label>();
        status_->Create(window_, 200, 470, 400, 20, {.text = "就绪", .textColour = white});
        // Clicks on ordinary controls come through here as well, so the kind is checked before the
        // status line is changed.
        window_.OnClick([this](Ex_Window&, Ex_Control* control, WParam, LParam, int kind) {
            if (kind == KIND_CAPTION_BUTTON && control) status_->Caption("标题栏按钮");
        });
        window_.OnMessage([this](Ex_Window&, unsigned message, WParam, LParam l) -> LResult {
            // For a drop, LParam carries the address of the text; it is turned into a string at
            // once and not kept.
            if (message == WM_DROPFILES && l) status_->Caption(std::string("拖入：") + reinterpret_cast<const char*>(l));
            return -1;
        });
    }

    WindowId id_ = 0;
    Ex_Window window_;
    // Declared after window_ and therefore destroyed before it, so the controls go while their
    // window object still exists.
    std::vector<std::unique_ptr<Ex_Control>> controls_;
    Ex_PopupMenu menu_;
    Ex_Label* status_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    // Only the exact form with two arguments asks for a screenshot. Anything else, such as the
    // option without a file name, leaves the string empty and opens the window as usual.
    std::string screenshot = argc == 3 && std::string(argv[1]) == "--screenshot" ? argv[2] : "";
    std::string error;
    // Declared before the gallery, so it is destroyed after it; the window and the handlers refer
    // to the host until then.
    std::unique_ptr<Host> host = createSdlHost(error);
    if (!host) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    setCurrentHost(host.get());
    Ex_Init();
    Gallery gallery;
    if (!gallery.open(*host)) return 1;
    // A screenshot is taken without the show animation, so that it holds the finished window and
    // not a half-faded one.
    gallery.window().ShowAnimated(screenshot.empty() ? 1 : 0);
    host->processPending();
    if (!screenshot.empty()) {
        // Writes the window's own composition, so nothing else on the screen can get into the
        // picture. Binary mode keeps the PNG bytes as they are on platforms that translate line
        // ends.
        std::ofstream(screenshot, std::ios::binary) << encodePng(gallery.window().composition());
        return 0;
    }
    // The loop asks whether the window still exists before it waits for the next message;
    // otherwise it could wait for one after the window has closed.
    Message message;
    while (host->isWindow(gallery.id()) && host->getMessage(message)) host->dispatch(message);
    return 0;
}
