// The window's side of the state check and of package contents.
#include <algorithm>

#include "app/window/commands.h"
#include "app/window/control_table.h"
#include "app/window_fixture.h"
#include "library/library_index.h"
#include "platform/log/log_file.h"
#include "platform/log/operation_log.h"
#include "platform/text/ini.h"
#include "support/python_zip.h"
#include "toolkit/edit.h"

namespace korvana::test {
namespace {

// The drifted state is one where into.ini still marks the category as mounted and its archive is
// on disk, but ClientZips.txt no longer names it. The tests then look at how the window asks about
// that.
class CheckWindowTest : public MainWindowTest {
protected:
    // The interface category mounted, then its line taken by a game update.
    void driftAsAGameUpdate() {
        // The archive has to exist, so that the missing list line is the one thing left to repair.
        pythonZip(game / "Game" / "Korvana" / "kvui.zip", {{"DATA/a.dds", "a"}});
        // ASSERT_TRUE returns from this helper alone. The calling test carries on after a failure
        // here, with the drift half made.
        ASSERT_TRUE(iniWrite(game / "into.ini", "挂载", "界面UI", "1"));
        writeBytes(game / "Game" / "ClientZips.txt", "Aatrox.zip\r\nYasuo.zip");
    }
    // The check's questions among the notices shown from the index on.
    std::vector<ShownNotice> questionsOfTheCheck(size_t from = 0) const {
        // Notices pile up over a whole test, so a caller in a loop passes the count it took before
        // its own step. Title and buttons together tell the question from the check's plain
        // report, which has the same title.
        std::vector<ShownNotice> asked;
        const auto shown = notice.shown();
        for (size_t i = from; i < shown.size(); ++i)
            if (shown[i].title == "检查与修复" && shown[i].buttons == NoticeButtons::YesNo) asked.push_back(shown[i]);
        return asked;
    }
};

TEST_F(CheckWindowTest, AtStartTheWindowAsksOnceWhenSomethingCanBeRepaired) {
    struct Case {
        const char* name;
        bool drifted;
        bool folderFoundLater;  // detected after start rather than given
        // Also selects the branch below: zero means the window must show no notice of any kind.
        size_t questions;
    };
    const Case cases[] = {
        {"a game update, folder given", true, false, 1},
        {"a game update, folder found after start", true, true, 1},
        {"only the game's own archives are missing", false, false, 0},
    };
    for (const Case& c : cases) {
        // Each case rebuilds the list, the archive folder and into.ini, because the repair of the
        // case before has changed them. The drift comes after this, since it writes to the same
        // places.
        writeBytes(game / "Game" / "ClientZips.txt", "Aatrox.zip\r\nYasuo.zip\r\n");
        std::filesystem::remove_all(game / "Game" / "Korvana");
        std::filesystem::remove(game / "into.ini");
        if (c.drifted) driftAsAGameUpdate();
        lookup = [this] { return std::optional<std::filesystem::path>(game.root()); };
        const size_t before = notice.shown().size();
        // The answer must be ready before open(), because the question comes up while the window
        // is starting.
        if (c.questions) notice.answer(kResultYes);
        open(!c.folderFoundLater);
        const auto asked = questionsOfTheCheck(before);
        ASSERT_EQ(asked.size(), c.questions) << c.name;
        if (c.questions) {
            // One category drifted, so the count in the text is 1. The two absent game archives
            // are not counted as something to mend.
            EXPECT_TRUE(asked[0].text.starts_with("游戏更新后，1 项美化已失效\r\n")) << asked[0].text;
            EXPECT_TRUE(asked[0].text.ends_with("\r\n\r\n是否修复？")) << asked[0].text;
            // The drifted list ended without a line break. The repair has to end the Yasuo.zip
            // line before adding its own, or the two names would run together.
            EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\n") << c.name;
            EXPECT_EQ(window->state().界面UI.get(), "Korvana\\kvui.zip") << c.name;
            EXPECT_TRUE(notice.texts().back().starts_with("修复完成：")) << notice.texts().back();
            const auto logged = lastLogLines(operationLog(), 1);
            ASSERT_EQ(logged.size(), 1u) << c.name;
            EXPECT_NE(logged[0].find("\tcheck\t--repair\t成功\t"), std::string::npos) << logged[0];
        } else {
            // Stricter than counting questions. The message with back() is built only on failure,
            // when at least one notice has been added.
            EXPECT_EQ(notice.shown().size(), before) << c.name << ": " << notice.texts().back();
        }
        // The window goes before the next round deletes and rewrites the files it works on.
        window.reset();
    }
}

TEST_F(CheckWindowTest, TheToolsPageButtonReportsWhatItFindsAndSitsInTheRepairColumn) {
    open();
    clickControl(window->controls().toolsTab);
    Ex_Button& button = window->controls().checkRepairButton;
    ASSERT_TRUE(button.visible());
    EXPECT_EQ(button.Caption(), "检查与修复");
    // Under the other repair buttons, as wide as the one above it, overlapping no control.
    const RectF above = window->controls().deleteInstalledButton.rect(), at = button.rect();
    EXPECT_EQ(at.x, above.x);
    EXPECT_EQ(at.w, above.w);
    EXPECT_GT(at.y, above.y + above.h);
    EXPECT_LE(at.y + at.h, 416.0f);  // above the hero strip
    for (const ControlRow& row : controlTable(window->controls())) {
        const Ex_Control& other = controlOf(row);
        // Hidden controls belong to other states of the window and may share this area.
        if (&other == &button || !other.visible()) continue;
        const RectF r = other.rect();
        // Strict comparisons let edges touch: a control from x 0 with width 10 does not overlap
        // one starting at x 10, as 10 < 10 is false.
        const bool overlaps = r.x < at.x + at.w && at.x < r.x + r.w && r.y < at.y + at.h && at.y < r.y + r.h;
        EXPECT_FALSE(overlaps) << row.name;
    }
    clickControl(button);
    ASSERT_EQ(notice.shown().size(), 1u);
    EXPECT_EQ(notice.shown()[0].title, "检查与修复");
    EXPECT_EQ(notice.shown()[0].buttons, NoticeButtons::Ok);  // nothing a repair could mend
    EXPECT_NE(notice.shown()[0].text.find("游戏自己的 2 个文件不存在：“Aatrox.zip”、“Yasuo.zip” → 不会改动"), std::string::npos)
        << notice.shown()[0].text;

    driftAsAGameUpdate();
    notice.answer(kResultNo);
    clickControl(button);
    // The first click's report had only an OK button, so counting from the start still gives one
    // question.
    ASSERT_EQ(questionsOfTheCheck().size(), 1u);
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip");  // No repairs nothing
}

TEST_F(CheckWindowTest, ShowContentsListsTheSelectedPackagesFilesInAScrollingBox) {
    std::vector<std::pair<std::string, std::string>> entries;
    // Entry i holds i bytes, so the list is tested with an empty file and with one- and two-digit
    // numbers, which it pads to equal width.
    for (int i = 0; i < 60; ++i) entries.push_back({"DATA/图标" + std::to_string(i) + ".dds", std::string(i, 'x')});
    pythonZip(game / "Date" / "add" / "包.zip", entries);
    ASSERT_TRUE(iniWrite(game / "Date" / "add" / "add.ini", "挂载", "包.zip", "0"));
    ASSERT_TRUE(iniWrite(game / "Date" / "add" / "add.ini", "add", "1", "包.zip"));
    ASSERT_TRUE(iniWrite(game / "Date" / "add" / "add.ini", "n", "n", "1"));
    open();
    clickControl(window->controls().beautifyTab);
    clickControl(window->controls().categoryTiles[8]);
    window->state().libraryList.select(1);
    settle();
    std::string title, shownText;
    bool scrolls = false;
    // The box is read and closed from the idle hook, because it exists only between the menu
    // command and its closing.
    host->onIdle = [&] {
        const WindowId box = host->lastWindow();
        Ex_Window* boxWindow = Ex_Window::fromWindow(box);
        // Until a window other than the main one is the newest, the hook reports that it did
        // nothing and stays in place.
        if (box == window->id() || !boxWindow) return false;
        title = host->title(box);
        for (Ex_Control* control = boxWindow->firstControl(); control; control = control->next())
            if (control->kind() == KIND_EDIT) {
                auto* list = static_cast<Ex_Edit*>(control);
                shownText = list->Text();
                scrolls = list->verticalBar().Position(1000) > 0;  // taller than the box: it scrolls
            }
        host->postMessage(box, WM_CLOSE, 0, 0);
        // Clearing the hook comes last, as it may destroy the lambda that is running. Nothing
        // captured is used after it.
        host->onIdle = nullptr;
        return true;
    };
    window->runMenuCommand(kShowPackageContents);
    settle();
    EXPECT_EQ(title, "查看内容");
    EXPECT_TRUE(shownText.starts_with(" 0  DATA/图标0.dds\r\n 1  DATA/图标1.dds\r\n")) << shownText;
    EXPECT_TRUE(shownText.ends_with("59  DATA/图标59.dds")) << shownText;
    EXPECT_TRUE(scrolls);
    // The contents appear in a window of their own, not as a notice.
    EXPECT_TRUE(notice.shown().empty());
}

}  // namespace
}  // namespace korvana::test
