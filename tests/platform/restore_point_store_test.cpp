/*
 * Exercises the store of restore points on real files in temporary folders. A point is opened with
 * begin(), takes files in through keep() and is listed by points() only after finish(); abandon()
 * drops it instead. The tests follow that order, then check what the bounds on count and kept
 * bytes leave over and that state and files come back unchanged.
 */
#include "platform/fs/restore_point_store.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

// Points named "1", "2", ... each keeping one file of bytes bytes.
void addPoints(RestorePointStore& store, const fs::path& scratch, int count, std::size_t bytes) {
    // The assertions below return from this helper only, not from the test that calls it.
    for (int i = 1; i <= count; ++i) {
        auto point = store.begin(std::to_string(i), {{"list", "L" + std::to_string(i)}});
        ASSERT_TRUE(point);
        const fs::path file = scratch / ("f" + std::to_string(i));
        // keep() takes the file away from its place, so each point needs a newly written one.
        writeBytes(file, std::string(bytes, 'x'));
        ASSERT_TRUE(store.keep(*point, "\\Date\\add\\f.zip", FilePath(file)));
        ASSERT_TRUE(store.finish(*point, "changed"));
    }
}

std::vector<std::string> operations(const RestorePointStore& store) {
    std::vector<std::string> names;
    for (const RestorePoint& point : store.points()) names.push_back(point.operation);
    return names;
}

TEST(RestorePointStore, TheOldestPointsGoBeyondEitherBoundButNeverTheNewest) {
    struct Case {
        const char* name;
        RestorePointBounds bounds;
        std::vector<std::string> left;
    };
    // Five points of 10 bytes make 50 in all. A bound of 25 bytes has room for the newest two (20)
    // but not for three (30), and a bound of 5 is already exceeded by the newest point, which
    // stays all the same.
    const std::vector<Case> cases = {
        {"within both", {10, 1000}, {"1", "2", "3", "4", "5"}},
        {"number of points", {3, 1000}, {"3", "4", "5"}},
        {"kept bytes", {50, 25}, {"4", "5"}},
        {"a newest point larger than the bound alone", {50, 5}, {"5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the points of one from counting against the bounds of
        // the next.
        const test::TempDir temp;
        RestorePointStore store(temp / "history", c.bounds);
        addPoints(store, temp.path(), 5, 10);
        EXPECT_EQ(operations(store), c.left);
        EXPECT_EQ(store.droppedCount(), 5 - c.left.size());
    }
}

TEST(RestorePointStore, KeepsStateAndFilesAndBringsThemBack) {
    const test::TempDir temp;
    RestorePointStore store(temp / "history");
    const PointState state = {{"list", "A\r\nB"}, {"look/甲.ini", "[分类]"}, {"empty", ""}};
    // The percent sign, tab and line break must come back exactly, as must the line break and the
    // empty value in the state.
    const std::string operation = "删除 a%b\t c\n.zip";
    auto point = store.begin(operation, state);
    ASSERT_TRUE(point);
    // Not listed until finished.
    EXPECT_TRUE(store.points().empty());
    writeBytes(temp / "game" / "a.zip", "package");
    ASSERT_TRUE(store.keep(*point, "\\Date\\add\\a\tb%.zip", FilePath(temp / "game" / "a.zip")));
    EXPECT_FALSE(fs::exists(temp / "game" / "a.zip"));
    ASSERT_TRUE(store.finish(*point, "-\\Date\\add\\a.zip\n"));

    const std::vector<RestorePoint> points = store.points();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].operation, operation);
    EXPECT_EQ(points[0].summary, "-\\Date\\add\\a.zip\n");
    EXPECT_EQ(store.state(points[0]), state);
    // The lookup ignores ASCII case: the path was kept with a small "a" and "b" and is asked for
    // in capitals.
    const KeptFile* kept = points[0].keptFile("\\DATE\\add\\A\tB%.zip");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->size, 7);
    // The folder "again" does not exist yet, so bringBack has to create it.
    ASSERT_TRUE(store.bringBack(points[0], *kept, FilePath(temp / "game" / "again" / "a.zip")));
    EXPECT_EQ(readBytes(temp / "game" / "again" / "a.zip"), "package");
    // The point keeps its own, for a later undo.
    EXPECT_EQ(readBytes(store.keptPath(points[0], *kept).full()), "package");
}

TEST(RestorePointStore, AnAbandonedOrUnfinishedPointLeavesNothingListed) {
    const test::TempDir temp;
    RestorePointStore store(temp / "history");
    auto abandoned = store.begin("a", {});
    ASSERT_TRUE(abandoned);
    store.abandon(*abandoned);
    EXPECT_FALSE(fs::exists(abandoned->folder));
    // A run killed before it finished leaves a folder that the next point removes.
    auto killed = store.begin("b", {});
    ASSERT_TRUE(killed);
    // Opening a point clears away one left unfinished, so a store cannot hold two open points side
    // by side.
    auto next = store.begin("c", {});
    ASSERT_TRUE(next);
    EXPECT_FALSE(fs::exists(killed->folder));
    ASSERT_TRUE(store.finish(*next, ""));
    EXPECT_EQ(operations(store), std::vector<std::string>{"c"});
}

// A trailing slash makes no difference, but the parent does: both folders end in LOL, so the last
// name alone could not tell them apart.
TEST(RestorePointStore, EachGameFolderHasAFolderOfItsOwn) {
    const auto a = RestorePointStore::folderFor("/games/LOL");
    EXPECT_EQ(a, RestorePointStore::folderFor("/games/LOL/"));
    EXPECT_NE(a, RestorePointStore::folderFor("/other/LOL"));
    EXPECT_TRUE(a.filename().string().starts_with("LOL-")) << a;
    EXPECT_EQ(a.parent_path().filename(), "history");
}

}  // namespace
}  // namespace korvana
