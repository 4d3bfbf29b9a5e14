/*
 * Checks two sets that grow as they are filled: PathSet, which is asked by path, and PathHashSet,
 * which is asked by the hash of a path. In both, insert tells whether the entry was new, and
 * contains must agree with it.
 */
#include "platform/archive/path_set.h"

#include <gtest/gtest.h>

#include <string>

namespace korvana::test {
namespace {

TEST(PathSet, HoldsEachPathOnceAndTellsItFromItsPrefixesAndNeighbours) {
    PathSet set;
    EXPECT_TRUE(set.insert("air/mod"));
    EXPECT_FALSE(set.insert("air/mod"));
    EXPECT_TRUE(set.insert("air"));
    EXPECT_TRUE(set.insert(""));
    // The length is given because a plain literal would end at the zero byte and store just "a".
    EXPECT_TRUE(set.insert(std::string("a\0b", 3)));
    for (const char* absent : {"air/mo", "air/mod/", "Air/mod", "a", "ai"}) EXPECT_FALSE(set.contains(absent)) << absent;
    EXPECT_FALSE(set.contains(std::string("a\0c", 3)));
    for (const std::string& present : {std::string("air/mod"), std::string("air"), std::string(), std::string("a\0b", 3)})
        EXPECT_TRUE(set.contains(present));
}

TEST(PathSet, KeepsEveryPathAsItGrows) {
    PathSet set;
    PathHashSet hashes;
    // The folders repeat after 97, but the number in the file name keeps every path different.
    const auto path = [](int i) { return "skin" + std::to_string(i % 97) + "/file" + std::to_string(i) + ".dds"; };
    for (int i = 0; i < 100000; ++i) {
        ASSERT_TRUE(set.insert(path(i))) << i;
        // This also requires that no two of the 100,000 paths share a hash.
        ASSERT_TRUE(hashes.insert(PathHashSet::hashOf(path(i)))) << i;
    }
    for (int i = 0; i < 100000; ++i) {
        EXPECT_TRUE(set.contains(path(i))) << i;
        EXPECT_TRUE(hashes.contains(PathHashSet::hashOf(path(i)))) << i;
        EXPECT_FALSE(set.insert(path(i))) << i;
        EXPECT_FALSE(hashes.insert(PathHashSet::hashOf(path(i)))) << i;
    }
    for (int i = 100000; i < 100100; ++i) {
        EXPECT_FALSE(set.contains(path(i))) << i;
        EXPECT_FALSE(hashes.contains(PathHashSet::hashOf(path(i)))) << i;
    }
}

}  // namespace
}  // namespace korvana::test
