// The 方案 box of the library view, driven through its own controls: save, apply, rename and
// delete, with the look that is mounted now marked.
#include <chrono>
#include <deque>
#include <thread>

#include "app/window/commands.h"
#include "app/window_fixture.h"
#include "library/library_index.h"
#include "library/looks.h"
#include "platform/log/log_file.h"
#include "support/zip_builder.h"
#include "toolkit/edit.h"
#include "toolkit/label.h"
#include "toolkit/list_view.h"
#include "toolkit/text_control.h"

namespace korvana::test {
namespace {

// Drives the boxes from inside their own loops: the test queues steps, a click opens the box, and
// the host's idle callback runs one step at a time. The helpers look up controls in whichever
// window is newest, so the same press() works in the list box and in the name box above it.
class LooksWindowTest : public MainWindowTest {
protected:
    // Runs each step when the window has nothing left to do, in the loop of the newest box.
    void script(std::deque<std::function<void()>> steps) {
        steps_ = std::move(steps);
        host->onIdle = [this] {
            // While background work is running no step is taken, so a step sees the finished
            // result of the one before. Returning true keeps the callback being asked.
            if (!window->backgroundIdle()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return true;
            }
            if (steps_.empty()) return false;
            // Copied and removed before it runs: a step may open another box whose loop calls this
            // callback again, and that call must find the following step at the front. The copy
            // also keeps the running function alive.
            const auto next = steps_.front();
            steps_.pop_front();
            next();
            return true;
        };
    }
    // The library view with these packages added, the first of them mounted.
    void openLibraryWith(const std::vector<std::string>& packages) {
        // packages must not be empty, since front() is taken below. Each ZIP holds one entry named
        // after its package, so no two have the same content.
        open();
        clickControl(window->controls().beautifyTab);
        clickControl(window->controls().categoryTiles[8]);
        for (const std::string& name : packages) {
            const auto zip = temp / "in" / name;
            writeZip(zip, {{"ui/" + name + ".png", name}});
            // Set before the command runs, as the file that the picker hands back. settle() then
            // lets the adding finish before the next answer replaces this one.
            files->answer = zip.string();
            window->runMenuCommand(kAddPackage);
            settle();
        }
        // The mount command acts on the selected row, so the selection has to come first.
        window->state().libraryList.selectFirstWithName(packages.front());
        window->runMenuCommand(kMountPackage);
        settle();
    }
    // Opens the box with the 方案 button and runs the steps in it; the last step closes it.
    void inTheBox(std::deque<std::function<void()>> steps) {
        steps.push_back([this] { press("关闭"); });
        script(std::move(steps));
        clickControl(window->controls().looksButton);
        settle();
        // Steps may capture the calling test's locals by reference, so the callback must not
        // outlive this call.
        host->onIdle = nullptr;
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps left: a box did not open";
    }

    // Asked for anew on each use: after a name box closes, the next lookup reaches the list box
    // below it.
    Ex_Window& top() { return *Ex_Window::fromWindow(host->lastWindow()); }
    template <typename Control>
    Control* find(int kind, const std::function<bool(Control&)>& wanted = {}) {
        // The kind is compared before the cast, so kind must be the one that belongs to Control.
        // Without a wanted filter the first control of that kind is returned, and nullptr if there
        // is none.
        for (Ex_Control* c = top().firstControl(); c; c = c->next())
            if (c->kind() == kind && (!wanted || wanted(static_cast<Control&>(*c)))) return static_cast<Control*>(c);
        return nullptr;
    }
    void clickAt(const RectF& r) {
        // Control rectangles are in unscaled units, while the host clicks in pixels. With x = 10,
        // w = 80 and scale 2 the click lands at (10 + 40) * 2 = 100.
        host->click(host->lastWindow(), static_cast<int>((r.x + r.w / 2) * scale), static_cast<int>((r.y + r.h / 2) * scale));
    }
    void press(const std::string& caption) {
        Ex_Button* button = find<Ex_Button>(KIND_BUTTON, [&](Ex_Button& b) { return b.Caption() == caption; });
        // A failed ASSERT leaves only press(), not the test: the script goes on, so one missing
        // button can bring further failures after it.
        ASSERT_TRUE(button) << caption << " in " << host->title(host->lastWindow());
        clickAt(button->rect());
    }
    // The box's rows, each "name" or "name|当前".
    std::vector<std::string> rows() {
        std::vector<std::string> shown;
        Ex_ListView* list = find<Ex_ListView>(KIND_LIST_VIEW);
        // A text in place of the rows makes the caller's comparison fail with the title of the
        // window that was on top.
        if (!list) return {"no list in " + host->title(host->lastWindow())};
        for (int r = 1; r <= list->RowCount(); ++r) {
            const std::string mark = list->GetItemText(r, 2);
            shown.push_back(list->GetItemText(r, 1) + (mark.empty() ? "" : "|" + mark));
        }
        return shown;
    }
    // Whether the box says it holds no look yet.
    bool emptyHintShown() {
        // The label can be present yet hidden, so finding its caption is not enough.
        Ex_Label* hint = find<Ex_Label>(KIND_LABEL, [](Ex_Label& l) { return l.Caption() == kNoLooksHint; });
        return hint && hint->visible();
    }
    void selectRow(const std::string& name) {
        Ex_ListView* list = find<Ex_ListView>(KIND_LIST_VIEW);
        ASSERT_TRUE(list);
        const int row = list->FindText(name);
        // Row 0 means the name was not found; real rows start at 1.
        ASSERT_NE(row, 0) << name;
        clickAt(list->rowRect(row));
    }
    // Types into the name box: the text as an input method commits it.
    void type(const std::string& text) { host->inject(host->lastWindow(), WM_IME_COMPOSITION, 0, 0, text); }
    std::string nameField() {
        Ex_Edit* field = find<Ex_Edit>(KIND_EDIT);
        return field ? field->Text() : "no field in " + host->title(host->lastWindow());
    }
    std::vector<std::string> toldSince(std::size_t from) {
        const std::vector<std::string> all = noticeTexts();
        // from must not exceed the number of notices, as it is not clamped here. With 3 notices
        // before and 5 now, toldSince(3) gives the last two.
        return {all.begin() + static_cast<long>(from), all.end()};
    }
    std::filesystem::path lookFile(const std::string& name) { return game / "Korvana" / "方案" / (name + ".ini"); }
    // Saves what is mounted as 蓝色, exports it to the desktop, then takes the look and its package
    // out of this folder; the exported file.
    std::filesystem::path exportAndForget() {
        std::filesystem::create_directories(desktop->desktop);
        const auto exported = desktop->desktop / "方案-蓝色.zip";
        std::size_t before = 0;
        inTheBox({
            [&] { press("保存当前"); },
            [&] { type("蓝色"); },
            [&] { press("确认"); },
            [&] { selectRow("蓝色"); },
            [&] {
                // Counted inside the step, just before the press, so that only the notice of the
                // export is compared.
                before = noticeTexts().size();
                press("导出");
            },
            [&] {
                EXPECT_EQ(toldSince(before), (std::vector<std::string>{"方案已导出：" + exported.string()}));
                // The file is removed directly rather than with the 删除 button, which would ask a
                // question of its own.
                std::filesystem::remove(lookFile("蓝色"));
                window->state().libraryList.selectFirstWithName("蓝色界面.zip");
                // Queued ahead of the command, because the delete asks for a confirmation.
                notice.answer(kResultYes);
                window->runMenuCommand(kDeletePackage);
            },
            [&] { EXPECT_EQ(window->state().libraryList.selectFirstWithName("蓝色界面.zip"), 0); },
        });
        return exported;
    }

    // Steps still to run, taken from the front; a script that ran to its end leaves this empty.
    std::deque<std::function<void()>> steps_;
};

class LooksBoxAtScaleTest : public LooksWindowTest, public ::testing::WithParamInterface<double> {};

// At both scales: the box's controls take their clicks where they are drawn.
TEST_P(LooksBoxAtScaleTest, TheBoxSavesAppliesRenamesAndDeletesAndMarksTheAppliedLook) {
    // Set before the window opens; clickAt() multiplies by the same value.
    scale = GetParam();
    {
        openLibraryWith({"蓝色界面.zip", "夜色界面.zip"});
        const std::string blueMounted = game.resourceList();
        // If mounting had left the list as in a fresh folder, the later check that the apply
        // restored it would prove nothing.
        ASSERT_NE(blueMounted, GameFolderFixture().resourceList());
        const std::size_t noticesBefore = noticeTexts().size();
        // No notice waits for the player while the folder is locked (probed from another thread:
        // the thread holding the lock could take it again).
        std::vector<std::string> shownWhileLocked;
        notice.whileShown = [&](const ShownNotice& shown) {
            bool free = false;
            // Joined at once, so free is written before it is read and the thread does not outlive
            // the reference it holds.
            std::thread([&] { free = FileWork(gameOf(window->state()), FolderLock::IfFree).held(); }).join();
            if (!free) shownWhileLocked.push_back(shown.text);
        };
        std::vector<std::string> seen[6];
        // Each starts as the opposite of what is expected, so a step that did not run shows up as
        // a failure.
        bool hintShown[2] = {false, true};
        inTheBox({
            [&] {
                seen[0] = rows();
                hintShown[0] = emptyHintShown();
            },
            [&] { press("保存当前"); },
            [&] {
                EXPECT_EQ(host->title(host->lastWindow()), "保存当前");
                type("蓝色");
            },
            [&] { press("确认"); },
            [&] {
                seen[1] = rows();
                hintShown[1] = emptyHintShown();
                // Mounted otherwise meanwhile: the blue look is no longer the current one.
                window->state().libraryList.selectFirstWithName("蓝色界面.zip");
                // With the only mounted package gone, the look saved next as 空 holds none, and
                // applying 蓝色 later has something to change.
                window->runMenuCommand(kUnmountPackage);
            },
            [&] { press("保存当前"); },
            [&] { type("空"); },
            [&] { host->key(host->lastWindow(), VK_RETURN); },  // Enter confirms as 确认 does
            [&] { seen[2] = rows(); },
            [&] { selectRow("蓝色"); },
            [&] { press("应用"); },
            [&] { seen[3] = rows(); },
            [&] { selectRow("蓝色"); },
            [&] { press("重命名"); },
            [&] {
                EXPECT_EQ(nameField(), "蓝色");
                type("晚霞");  // the old name is selected: typing replaces it
            },
            [&] { press("确认"); },
            [&] { seen[4] = rows(); },
            [&] { selectRow("空"); },
            [&] {
                notice.answer(kResultYes);
                press("删除");
            },
            [&] { seen[5] = rows(); },
        });
        EXPECT_EQ(seen[0], std::vector<std::string>{});
        EXPECT_TRUE(hintShown[0]);
        EXPECT_FALSE(hintShown[1]);
        EXPECT_EQ(seen[1], (std::vector<std::string>{"蓝色|当前"}));
        // Names stand in code point order, not in the order of saving: 晚 (U+665A), 空 (U+7A7A), 蓝
        // (U+84DD). That is why the later 空 is above 蓝色, and why the renamed 晚霞 moves to the top.
        EXPECT_EQ(seen[2], (std::vector<std::string>{"空|当前", "蓝色"}));
        EXPECT_EQ(seen[3], (std::vector<std::string>{"空", "蓝色|当前"}));
        EXPECT_EQ(seen[4], (std::vector<std::string>{"晚霞|当前", "空"}));
        EXPECT_EQ(seen[5], (std::vector<std::string>{"晚霞|当前"}));
        EXPECT_EQ(game.resourceList(), blueMounted);  // the apply mounted the blue package again
        notice.whileShown = nullptr;
        EXPECT_EQ(shownWhileLocked, std::vector<std::string>{});
        // Saving and renaming tell the player nothing; only the unmount, the apply and the
        // question before the delete appear.
        EXPECT_EQ(toldSince(noticesBefore), (std::vector<std::string>{"卸载完成", "方案已应用：蓝色", "确定要删除方案“空”吗？"}));
        EXPECT_TRUE(std::filesystem::exists(lookFile("晚霞")));
        EXPECT_FALSE(std::filesystem::exists(lookFile("蓝色")));
        EXPECT_FALSE(std::filesystem::exists(lookFile("空")));
        // The library's rows follow the apply.
        ListRows& library = window->state().libraryList;
        EXPECT_EQ(library.cell(library.selectFirstWithName("蓝色界面.zip"), kStateColumn), kStateMountedText);
        // Logged as the look command's subcommands, without time and duration.
        std::vector<std::string> logged;
        // Six lines for the six operations done in the box. Each is cut from after its first tab
        // to before its last, so "time, look, save 空, 成功, duration" keeps the middle three fields
        // with their tabs.
        for (const std::string& line : lastLogLines(operationLog(), 6))
            logged.push_back(line.substr(line.find('\t') + 1, line.rfind('\t') - line.find('\t') - 1));
        EXPECT_EQ(logged, (std::vector<std::string>{"look\tsave 蓝色\t成功", "library unmount\t蓝色界面.zip\t成功",
                                                    "look\tsave 空\t成功", "look\tapply 蓝色\t成功",
                                                    "look\trename 蓝色 晚霞\t成功", "look\tdelete 空\t成功"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, LooksBoxAtScaleTest, ::testing::Values(1.0, 2.0));

TEST_F(LooksWindowTest, TheNameBoxCancelsRefusesBadNamesAndAsksBeforeReplacing) {
    openLibraryWith({"蓝色界面.zip"});
    // The two looks differ only in their lines, so reading 旧 back tells whether the save replaced
    // it.
    const Look mounted = currentLook(window->state(), gameOf(window->state()));
    Look bare = mounted;  // nothing of the library
    bare.lines.clear();
    ASSERT_NE(mounted, bare);
    {
        const FileWork work(gameOf(window->state()));
        ASSERT_TRUE(saveLook(work, "旧", bare));
    }
    struct Case {
        const char* typed;  // nullptr: 取消 is pressed
        std::optional<int> answer;
        std::vector<std::string> told;
        bool replaced;  // "旧" holds the mounted look after
    };
    // The order matters: all cases share one folder, and the last one overwrites 旧, after which no
    // case could find the bare look again.
    const Case cases[] = {
        {nullptr, std::nullopt, {}, false},
        {"a/b", std::nullopt, {"无效的方案名称：a/b"}, false},
        {"", std::nullopt, {"请输入方案名称！"}, false},
        {"a\\b", std::nullopt, {"无效的方案名称：a\\b"}, false},
        {"旧", kResultNo, {"方案“旧”已存在，是否用现在挂载的替换它？"}, false},
        {"旧", kResultYes, {"方案“旧”已存在，是否用现在挂载的替换它？"}, true},
    };
    std::deque<std::function<void()>> steps;
    std::size_t before = 0;
    for (const Case& c : cases) {
        // c refers to an element of cases, which outlives the script, so capturing it by reference
        // stays valid after this turn of the loop.
        steps.push_back([&] {
            before = noticeTexts().size();
            // Queued before the box is used; only the two cases that type an existing name are
            // asked anything.
            if (c.answer) notice.answer(*c.answer);
            press("保存当前");
        });
        steps.push_back([&] {
            if (c.typed) type(c.typed);
            press(c.typed ? "确认" : "取消");
        });
        steps.push_back([&] {
            EXPECT_EQ(toldSince(before), c.told) << (c.typed ? c.typed : "cancelled");
            EXPECT_EQ(readLook(gameOf(window->state()), "旧"), c.replaced ? mounted : bare) << (c.typed ? c.typed : "cancelled");
            // Read from the list box, so the name box must have closed after a refusal or a cancel
            // too. 当前 appears once 旧 equals what is mounted.
            EXPECT_EQ(rows(), (std::vector<std::string>{c.replaced ? "旧|当前" : "旧"}));
        });
    }
    inTheBox(std::move(steps));
}

TEST_F(LooksWindowTest, AnApplyAsksAboutMissingPackagesAndNoChangesNothing) {
    openLibraryWith({"蓝色界面.zip"});
    Look wanted = currentLook(window->state(), gameOf(window->state()));
    // A name that no package in the library has, which makes the apply ask.
    wanted.lines.push_back("不在库中.zip");
    {
        const FileWork work(gameOf(window->state()));
        ASSERT_TRUE(saveLook(work, "缺包", wanted));
    }
    window->state().libraryList.selectFirstWithName("蓝色界面.zip");
    // Unmounted first so that a successful apply changes the resource list; with the package still
    // mounted, 否 and 是 could look alike.
    window->runMenuCommand(kUnmountPackage);
    settle();
    const std::string unmounted = game.resourceList();
    const std::string question = "方案“缺包”需要的以下美化包不存在：\r\n不在库中.zip\r\n是否不挂载它们，继续应用？";
    struct Case {
        int answer;
        std::vector<std::string> told;
        bool applied;
    };
    // 否 comes first, since its check needs the folder still as it was; 是 mounts the package for
    // good.
    const Case cases[] = {{kResultNo, {question}, false}, {kResultYes, {question, "方案已应用：缺包"}, true}};
    std::deque<std::function<void()>> steps;
    std::size_t before = 0;
    for (const Case& c : cases) {
        steps.push_back([&] { selectRow("缺包"); });
        steps.push_back([&] {
            before = noticeTexts().size();
            notice.answer(c.answer);
            press("应用");
        });
        steps.push_back([&] {
            EXPECT_EQ(toldSince(before), c.told);
            EXPECT_EQ(game.resourceList() != unmounted, c.applied) << game.resourceList();
        });
    }
    inTheBox(std::move(steps));
    // What was there is mounted: the look without the missing package is what is mounted now.
    wanted.lines.pop_back();
    // Compared without the missing line: applying skipped that package and mounted the rest.
    EXPECT_EQ(currentLook(window->state(), gameOf(window->state())), wanted);
}

TEST_F(LooksWindowTest, ButtonsThatActOnALookWantOneSelected) {
    openLibraryWith({"蓝色界面.zip"});
    {
        const FileWork work(gameOf(window->state()));
        // The list must have a row, so that the refusals come from nothing being selected and not
        // from an empty list.
        ASSERT_TRUE(saveLook(work, "一", currentLook(window->state(), gameOf(window->state()))));
    }
    std::deque<std::function<void()>> steps;
    // caption is captured by value because the loop variable is gone when the steps run.
    for (const char* caption : {"应用", "重命名", "删除", "导出"}) steps.push_back([this, caption] { press(caption); });
    inTheBox(std::move(steps));
    // The first notice comes from mounting in openLibraryWith; the four others are one for each
    // button.
    EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"挂载完成", "请先选择一个方案！", "请先选择一个方案！",
                                                       "请先选择一个方案！", "请先选择一个方案！"}));
    EXPECT_TRUE(std::filesystem::exists(lookFile("一")));
}

TEST_F(LooksWindowTest, ALookExportedToTheDesktopImportsBackWithItsPackage) {
    openLibraryWith({"蓝色界面.zip"});
    const std::string mounted = game.resourceList();
    // From here the folder has neither the look nor its package, so whatever the import shows must
    // come from the exported ZIP.
    const std::filesystem::path exported = exportAndForget();
    std::size_t before = 0;
    inTheBox({
        [&] {
            files->answer = exported.string();
            before = noticeTexts().size();
            // Both answers are set before the press: the file to pick, and the reply to the
            // question that follows the import.
            notice.answer(kResultYes);  // apply it now
            press("导入");
        },
        [&] {
            const std::vector<std::string> told = toldSince(before);
            // Ends this step if the number is wrong, before told is indexed.
            ASSERT_EQ(told.size(), 3u);
            EXPECT_EQ(told[0], "方案已导入：蓝色\r\n加入美化包库的美化包：蓝色界面.zip");
            EXPECT_EQ(told[1], "是否现在应用方案“蓝色”？");
            EXPECT_EQ(told[2], "方案已应用：蓝色");
            EXPECT_EQ(rows(), (std::vector<std::string>{"蓝色|当前"}));
        },
    });
    // The import is the last time a file was picked, so the newest filter is the one it asked
    // with.
    EXPECT_EQ(files->filters.back(), "ZIP|*.zip");
    EXPECT_TRUE(std::filesystem::exists(lookFile("蓝色")));
    ListRows& library = window->state().libraryList;
    EXPECT_EQ(library.cell(library.selectFirstWithName("蓝色界面.zip"), kStateColumn), kStateMountedText);
    EXPECT_EQ(game.resourceList().size(), mounted.size());  // one copy mounted again, under a new name
}

TEST_F(LooksWindowTest, AnExportedLookDroppedOnTheWindowIsImportedNotAddedAsAPackage) {
    openLibraryWith({"蓝色界面.zip"});
    const std::filesystem::path exported = exportAndForget();
    // Counted after the export, whose own notices would otherwise be compared too.
    const std::size_t before = noticeTexts().size();
    notice.answer(kResultNo);  // not applied now
    // Sent to the main window itself, with no box open, so the import runs without the 方案 box.
    host->inject(window->id(), WM_DROPFILES, 0, 1, exported.string());
    host->processPending();
    settle();
    EXPECT_EQ(toldSince(before), (std::vector<std::string>{"方案已导入：蓝色\r\n加入美化包库的美化包：蓝色界面.zip",
                                                           "是否现在应用方案“蓝色”？"}));
    EXPECT_TRUE(std::filesystem::exists(lookFile("蓝色")));
    ListRows& library = window->state().libraryList;
    EXPECT_NE(library.selectFirstWithName("蓝色界面.zip"), 0);
    // The exported ZIP must have no row of its own; only the package inside it joins the library.
    EXPECT_EQ(library.selectFirstWithName(exported.filename().string()), 0);
}

}  // namespace
}  // namespace korvana::test
