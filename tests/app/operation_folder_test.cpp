// A job of the window keeps the game folder it started on, and holds the folder's lock for its
// file work only.
#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "app/window/commands.h"
#include "app/window_fixture.h"
#include "game/catalogue.h"
#include "platform/text/ini.h"
#include "support/build_paths.h"
#include "support/python_zip.h"
#include "support/run_program.h"
#include "support/zip_builder.h"

namespace korvana::test {
namespace {

class OperationFolderTest : public MainWindowTest {
protected:
    // The interface category mounted, then its line taken by a game update.
    static void driftAsAGameUpdate(const GameFolderFixture& folder) {
        pythonZip(folder / "Game" / "Korvana" / "kvui.zip", {{"DATA/a.dds", "a"}});
        ASSERT_TRUE(iniWrite(folder / "into.ini", "挂载", "界面UI", "1"));
        writeBytes(folder / "Game" / "ClientZips.txt", "Aatrox.zip\r\nYasuo.zip");
    }
    void chooseItem(std::string_view categoryName, std::string_view item) {
        WindowState& state = window->state();
        state.currentCategory.set(std::string(categoryName));
        OptionList& list = *itemList(state, *categoryByName(categoryName));
        const auto items = list.items();
        list.setCurrentIndex(static_cast<int>(std::find(items.begin(), items.end(), item) - items.begin()));
    }
};

TEST_F(OperationFolderTest, ARepairLandsInTheFolderItsCheckStartedOnWhateverTheFieldSaysMeanwhile) {
    const GameFolderFixture other;
    struct Case {
        const char* name;
        std::string typedDuringTheQuestion;
    };
    const Case cases[] = {{"the field cleared", ""}, {"another game folder typed", other.root().string()}};
    open();
    for (const Case& c : cases) {
        driftAsAGameUpdate(game);
        driftAsAGameUpdate(other);
        notice.whileShown = [&](const ShownNotice& shown) {
            if (shown.buttons == NoticeButtons::YesNo) window->state().gameFolderEdit.set(c.typedDuringTheQuestion);
        };
        notice.answer(kResultYes);
        window->runMenuCommand(kCheckAndRepair);
        settle();
        notice.whileShown = nullptr;
        EXPECT_TRUE(notice.texts().back().starts_with("修复完成：")) << c.name << ": " << notice.texts().back();
        EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\n") << c.name;
        EXPECT_EQ(other.resourceList(), "Aatrox.zip\r\nYasuo.zip") << c.name;
        window->state().gameFolderEdit.set(game.root().string());
    }
}

TEST_F(OperationFolderTest, ALobbyUnpackingFinishesInItsFolderWhenTheFieldChangesMidway) {
    // 200 MiB in 100 files, stored: the unpacking takes long enough to be overtaken.
    std::mt19937_64 random(32);
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 100; ++i) {
        std::string data(2 << 20, '\0');
        for (char& byte : data) byte = static_cast<char>(random());
        entries.push_back({"Air/mod/" + std::to_string(i) + ".dat", std::move(data), false, true});
    }
    writeZip(game / "Date" / "khd" / "S3客户端界面.zip", entries);
    entries.clear();
    const GameFolderFixture other;
    open();
    chooseItem("大厅修改", "S3客户端界面");
    std::atomic<bool> changed{false};
    std::thread typist([&] {
        // Once the first file has landed, the player types another folder.
        for (int i = 0; i < 20000 && !std::filesystem::exists(game / "Air" / "mod"); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        window->state().gameFolderEdit.set(other.root().string());
        changed = true;
    });
    window->runMenuCommand(kMountItem);
    settle();
    typist.join();
    ASSERT_TRUE(changed);
    EXPECT_EQ(notice.texts(), std::vector<std::string>{"挂载完成"});
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(std::filesystem::file_size(game / "Air" / "mod" / (std::to_string(i) + ".dat")), 2u << 20) << i;
    EXPECT_FALSE(std::filesystem::exists(other / "Air"));
}

TEST_F(OperationFolderTest, ACommandOnTheFolderRunsWhileTheWindowShowsAnOutcome) {
    struct Case {
        const char* name;
        int command;
        int questions;  // answered yes
        const char* outcome;
    };
    const Case cases[] = {
        {"the repair's", kCheckAndRepair, 1, "修复完成"},
        {"the restore's", kRestoreEnvironment, 2, "已卸载所有挂载项"},
    };
    open();
    for (const Case& c : cases) {
        driftAsAGameUpdate(game);
        ProgramRun during;
        notice.whileShown = [&](const ShownNotice& shown) {
            if (!shown.text.starts_with(c.outcome)) return;
            // A command that takes the folder's lock; given 60 s before it counts as waiting.
            during = runProgram("timeout", {"60", builtProgram(), "--game", game.root().string(), "--yes", "reset",
                                            "--only-ours"});
        };
        for (int i = 0; i < c.questions; ++i) notice.answer(kResultYes);
        window->runMenuCommand(c.command);
        settle();
        notice.whileShown = nullptr;
        EXPECT_EQ(during.exitStatus, 0) << c.name << ": " << during.out << during.err;
        EXPECT_EQ(game.resourceList().find("Korvana"), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace korvana::test
