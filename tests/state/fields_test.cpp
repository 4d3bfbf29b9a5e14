/*
 * Checks the state objects behind the window without showing one: a bounded option list, the
 * starting values of WindowState, and a text field with listeners. The option list cases move the
 * selection by index, by prefix or by an insertion, then read it back as index and text, where -1
 * and "" mean that nothing is selected. The text field cases cover notification within one thread
 * and reading while a second thread writes.
 */
#include "state/fields.h"

#include <gtest/gtest.h>

#include <thread>

#include "state/window_state.h"

namespace korvana {
namespace {

TEST(OptionList, IndexWritesAreBounded) {
    OptionList list({"Dota2-肉山", "基尔加丹", "还原默认"});
    struct Case {
        int written;
        int expected;
        const char* text;
    };
    // An index past the end lands on the last item, so 3 and 99 both give 2, while a negative one
    // clears the selection. The final 0 shows that a cleared list can be selected again.
    for (const Case& c : {Case{1, 1, "基尔加丹"}, Case{3, 2, "还原默认"}, Case{99, 2, "还原默认"},
                          Case{-1, -1, ""}, Case{-7, -1, ""}, Case{0, 0, "Dota2-肉山"}}) {
        list.setCurrentIndex(c.written);
        EXPECT_EQ(list.currentIndex(), c.expected) << c.written;
        EXPECT_EQ(list.currentText(), c.text) << c.written;
    }
}

TEST(OptionList, StepForwardStaysOnTheLastItem) {
    OptionList list({"Dota2-肉山", "基尔加丹", "还原默认"});
    // Five steps outrun the three items, so the later writes ask for index 3 and must be held at
    // 2.
    for (int step = 0; step < 5; ++step) list.setCurrentIndex(list.currentIndex() + 1);
    EXPECT_EQ(list.currentText(), "还原默认");
}

TEST(OptionList, SelectByPrefixIgnoresCaseAndClearsWithoutMatch) {
    OptionList list({"安装Tron界面UI", "还原默认界面UI", "还原默认界面UI 2"});
    // Items 1 and 2 both begin with this text; the first in list order wins.
    EXPECT_TRUE(list.selectByPrefix("还原默认"));
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_TRUE(list.selectByPrefix("安装tRON"));
    EXPECT_EQ(list.currentIndex(), 0);
    // A failed search does not keep the earlier selection of item 0.
    EXPECT_FALSE(list.selectByPrefix("卸载"));
    EXPECT_EQ(list.currentIndex(), -1);
}

TEST(OptionList, InsertTopKeepsTheSelectedItem) {
    OptionList list({"a", "b"});
    list.setCurrentIndex(1);
    // The new item takes index 0 and pushes "b" from 1 to 2, so the selected index has to move
    // with it.
    list.insertTop("mine");
    EXPECT_EQ(list.itemText(0), "mine");
    EXPECT_EQ(list.currentText(), "b");
    EXPECT_EQ(list.count(), 3);
}

TEST(WindowStateFields, InitialValues) {
    WindowState s;
    EXPECT_EQ(s.标签5.get(), "检测是否第一次启动");
    EXPECT_EQ(s.标签6.get(), "第一次启动重要的提示");
    EXPECT_EQ(s.是否检测更新标签.get(), "是否更新");
    EXPECT_EQ(s.下载1.get(), "下载1");
    EXPECT_EQ(s.下载2.get(), "下载2");
    for (auto [name, field] : s.categoryEntries()) EXPECT_EQ(field->get(), name);
    EXPECT_EQ(s.currentVersionLabel.get(), "1.4.5修复");
    EXPECT_EQ(s.manualDownloadButton.caption(), "手动下载");
    EXPECT_FALSE(s.manualDownloadButton.visible());
    EXPECT_FALSE(s.downloadProgressBar.visible());
    EXPECT_EQ(s.downloadProgressBar.maximum(), 1000000);
    EXPECT_FALSE(s.savePathCheck.ticked());
    EXPECT_EQ(s.组合框其他.currentIndex(), -1);
}

TEST(TextField, ListenersSeeEveryChange) {
    TextField field;
    std::vector<std::string> seen;
    // The listener calls get() during the notification, so set() must have stored the new value by
    // then and must not hold a lock that get() would wait for.
    const int id = field.subscribe([&] { seen.push_back(field.get()); });
    field.set("a");
    field.set("b");
    field.unsubscribe(id);
    field.set("c");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

TEST(TextField, ReadersSeeWholeValuesWhileAnotherThreadWrites) {
    TextField field(std::string(1000, 'a'));
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) field.set(std::string(1000, i % 2 ? 'b' : 'a'));
    });
    for (int i = 0; i < 2000; ++i) {
        const std::string v = field.get();
        ASSERT_EQ(v.size(), 1000u);
        // Each written value repeats a single letter, so a mixture of an old and a new value would
        // contain a second one.
        ASSERT_EQ(v.find_first_not_of(v[0]), std::string::npos);
    }
    writer.join();
}

}  // namespace
}  // namespace korvana
