// The window started with files (a ZIP opened with Korvana from a file manager, or dropped on its
// launcher): the library view opens and each ZIP is added as a dropped one; anything else is
// refused with a notice.
#include <algorithm>

#include "app/window_fixture.h"
#include "library/library_index.h"
#include "support/zip_builder.h"

namespace korvana::test {
namespace {

// Tests append a refused file's full path to this text to build the notice they expect, and search
// for the bare text to prove that no file was refused.
constexpr const char* kNotAZip = "不是 ZIP 文件，没有添加到美化包库：";

class GivenFilesTest : public MainWindowTest {
protected:
    std::string zipNamed(const std::string& name) {
        const auto path = temp / "in" / name;
        writeZip(path, {{"ui/a.png", "png"}});
        return path.string();
    }
    // The bytes are written as given, so a name ending in .zip can hold plain text; the refusal of
    // fake.zip relies on that.
    std::string fileNamed(const std::string& name, const std::string& bytes) {
        const auto path = temp / "in" / name;
        writeBytes(path, bytes);
        return path.string();
    }
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        // Rows count from 1 up to and including rowCount().
        for (int row = 1; row <= window->state().libraryList.rowCount(); ++row)
            names.push_back(window->state().libraryList.cell(row, kNameColumn));
        // Sorted so that a comparison does not depend on the list's own order; a case with several
        // ZIPs must give its names in sorted order too.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Whether a notice from the from-th on holds part.
    bool noticeHas(const std::string& part, std::size_t from = 0) {
        const auto texts = noticeTexts();
        // from is clamped to the number of notices, so begin() plus from cannot pass end(). With 3
        // notices and from = 5 nothing is searched and the answer is false.
        return std::any_of(texts.begin() + static_cast<std::ptrdiff_t>(std::min(from, texts.size())), texts.end(),
                           [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }
};

TEST_F(GivenFilesTest, EachZipIsAddedAndAnythingElseRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> listed;
        std::vector<std::string> noticeParts;  // each in some notice
    };
    // The input files are all written here, before the first window opens. They lie under temp /
    // "in", which the removal of game / "Date" in each round does not name.
    const Case cases[] = {
        {"one ZIP", {zipNamed("given.zip")}, {"given.zip"}, {}},
        {"a ZIP in capitals", {zipNamed("SHOUT.ZIP")}, {"SHOUT.ZIP"}, {}},
        {"a text file", {fileNamed("notes.txt", "text")}, {}, {kNotAZip + (temp / "in" / "notes.txt").string()}},
        {"a file named .zip that is none", {fileNamed("fake.zip", "text")}, {}, {"不是有效的 ZIP 文件"}},
        {"several",
         {zipNamed("one.zip"), fileNamed("picture.png", "png"), zipNamed("two.zip")},
         {"one.zip", "two.zip"},
         {kNotAZip + (temp / "in" / "picture.png").string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts with no library left from the round before; otherwise given.zip would
        // still be listed when only SHOUT.ZIP is expected.
        std::filesystem::remove_all(game / "Date");
        // Counted before open(), because the notices about the files come while the window starts.
        const std::size_t earlier = noticeTexts().size();
        filesToAdd = c.files;
        open();
        EXPECT_TRUE(window->controls().libraryList.visible());
        EXPECT_EQ(listed(), c.listed);
        for (const std::string& name : c.listed) EXPECT_TRUE(std::filesystem::exists(game / "Date" / "add" / name)) << name;
        for (const std::string& part : c.noticeParts) EXPECT_TRUE(noticeHas(part, earlier)) << part;
        // A case that names no notice must also be free of refusals and failures, not merely list
        // the right rows.
        if (c.noticeParts.empty()) {
            EXPECT_FALSE(noticeHas("失败", earlier));
            EXPECT_FALSE(noticeHas(kNotAZip, earlier));
        }
        // The window goes before the next round deletes the library folder and opens a new window.
        window.reset();
    }
}

TEST_F(GivenFilesTest, AFolderFoundAtStartTakesTheFiles) {
    lookup = [this] { return std::optional<std::filesystem::path>(game.root()); };
    filesToAdd = {zipNamed("found.zip")};
    open(false);
    // Stops at the first listed row, or after 200 rounds, so a file that is not added fails the
    // check below instead of hanging the test.
    for (int i = 0; i < 200 && listed().empty(); ++i) settle();
    EXPECT_EQ(listed(), std::vector<std::string>{"found.zip"});
    EXPECT_TRUE(std::filesystem::exists(game / "Date" / "add" / "found.zip"));
}

// The counterpart of the first test: with filesToAdd left alone the home tab shows, so it is the
// given files that bring up the library view there.
TEST_F(GivenFilesTest, WithoutFilesTheWindowOpensAsUsual) {
    open();
    EXPECT_FALSE(window->controls().libraryList.visible());
    EXPECT_TRUE(window->controls().homeTab.visible());
}

}  // namespace
}  // namespace korvana::test
