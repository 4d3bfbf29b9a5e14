// The 方案 box of the library view, driven through its own controls: save, apply, rename and
// delete, with the look that is mounted now marked.
#include <chrono>
#include <deque>
#include <thread>

#include "app/window/commands.h"
#include "app/window_fixture.h"
#include "library/library_index.h"
#include "library/looks.h"
#include "support/zip_builder.h"
#include "toolkit/edit.h"
#include "toolkit/list_view.h"
#include "toolkit/text_control.h"

namespace korvana::test {
namespace {

class LooksWindowTest : public MainWindowTest {
protected:
    // Runs each step when the window has nothing left to do, in the loop of the newest box.
    void script(std::deque<std::function<void()>> steps) {
        steps_ = std::move(steps);
        host->onIdle = [this] {
            if (!window->backgroundIdle()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return true;
            }
            if (steps_.empty()) return false;
            const auto next = steps_.front();
            steps_.pop_front();
            next();
            return true;
        };
    }
    // The library view with these packages added, the first of them mounted.
    void openLibraryWith(const std::vector<std::string>& packages) {
        open();
        clickControl(window->controls().beautifyTab);
        clickControl(window->controls().categoryTiles[8]);
        for (const std::string& name : packages) {
            const auto zip = temp / "in" / name;
            writeZip(zip, {{"ui/" + name + ".png", name}});
            files->answer = zip.string();
            window->runMenuCommand(kAddPackage);
            settle();
        }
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
        host->onIdle = nullptr;
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps left: a box did not open";
    }

    Ex_Window& top() { return *Ex_Window::fromWindow(host->lastWindow()); }
    template <typename Control>
    Control* find(int kind, const std::function<bool(Control&)>& wanted = {}) {
        for (Ex_Control* c = top().firstControl(); c; c = c->next())
            if (c->kind() == kind && (!wanted || wanted(static_cast<Control&>(*c)))) return static_cast<Control*>(c);
        return nullptr;
    }
    void clickAt(const RectF& r) {
        host->click(host->lastWindow(), static_cast<int>((r.x + r.w / 2) * scale), static_cast<int>((r.y + r.h / 2) * scale));
    }
    void press(const std::string& caption) {
        Ex_Button* button = find<Ex_Button>(KIND_BUTTON, [&](Ex_Button& b) { return b.Caption() == caption; });
        ASSERT_TRUE(button) << caption << " in " << host->title(host->lastWindow());
        clickAt(button->rect());
    }
    // The box's rows, each "name" or "name|当前".
    std::vector<std::string> rows() {
        std::vector<std::string> shown;
        Ex_ListView* list = find<Ex_ListView>(KIND_LIST_VIEW);
        if (!list) return {"no list in " + host->title(host->lastWindow())};
        for (int r = 1; r <= list->RowCount(); ++r) {
            const std::string mark = list->GetItemText(r, 2);
            shown.push_back(list->GetItemText(r, 1) + (mark.empty() ? "" : "|" + mark));
        }
        return shown;
    }
    void selectRow(const std::string& name) {
        Ex_ListView* list = find<Ex_ListView>(KIND_LIST_VIEW);
        ASSERT_TRUE(list);
        const int row = list->FindText(name);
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
        return {all.begin() + static_cast<long>(from), all.end()};
    }
    std::filesystem::path lookFile(const std::string& name) { return game / "Korvana" / "方案" / (name + ".ini"); }

    std::deque<std::function<void()>> steps_;
};

class LooksBoxAtScaleTest : public LooksWindowTest, public ::testing::WithParamInterface<double> {};

// At both scales: the box's controls take their clicks where they are drawn.
TEST_P(LooksBoxAtScaleTest, TheBoxSavesAppliesRenamesAndDeletesAndMarksTheAppliedLook) {
    scale = GetParam();
    {
        openLibraryWith({"蓝色界面.zip", "夜色界面.zip"});
        const std::string blueMounted = game.resourceList();
        ASSERT_NE(blueMounted, GameFolderFixture().resourceList());
        const std::size_t noticesBefore = noticeTexts().size();
        std::vector<std::string> seen[6];
        inTheBox({
            [&] { seen[0] = rows(); },
            [&] { press("保存当前"); },
            [&] {
                EXPECT_EQ(host->title(host->lastWindow()), "保存当前");
                type("蓝色");
            },
            [&] { press("确认"); },
            [&] {
                seen[1] = rows();
                // Mounted otherwise meanwhile: the blue look is no longer the current one.
                window->state().libraryList.selectFirstWithName("蓝色界面.zip");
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
        EXPECT_EQ(seen[1], (std::vector<std::string>{"蓝色|当前"}));
        EXPECT_EQ(seen[2], (std::vector<std::string>{"空|当前", "蓝色"}));
        EXPECT_EQ(seen[3], (std::vector<std::string>{"空", "蓝色|当前"}));
        EXPECT_EQ(seen[4], (std::vector<std::string>{"晚霞|当前", "空"}));
        EXPECT_EQ(seen[5], (std::vector<std::string>{"晚霞|当前"}));
        EXPECT_EQ(game.resourceList(), blueMounted);  // the apply mounted the blue package again
        EXPECT_EQ(toldSince(noticesBefore), (std::vector<std::string>{"卸载完成", "方案已应用：蓝色", "确定要删除方案“空”吗？"}));
        EXPECT_TRUE(std::filesystem::exists(lookFile("晚霞")));
        EXPECT_FALSE(std::filesystem::exists(lookFile("蓝色")));
        EXPECT_FALSE(std::filesystem::exists(lookFile("空")));
        // The library's rows follow the apply.
        ListRows& library = window->state().libraryList;
        EXPECT_EQ(library.cell(library.selectFirstWithName("蓝色界面.zip"), kStateColumn), kStateMountedText);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, LooksBoxAtScaleTest, ::testing::Values(1.0, 2.0));

TEST_F(LooksWindowTest, TheNameBoxCancelsRefusesBadNamesAndAsksBeforeReplacing) {
    openLibraryWith({"蓝色界面.zip"});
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
        steps.push_back([&] {
            before = noticeTexts().size();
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
            EXPECT_EQ(rows(), (std::vector<std::string>{c.replaced ? "旧|当前" : "旧"}));
        });
    }
    inTheBox(std::move(steps));
}

}  // namespace
}  // namespace korvana::test
