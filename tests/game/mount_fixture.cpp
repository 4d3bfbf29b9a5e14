/*
 * Sets up a game folder with a window state bound to it and lets tests mount by category and item
 * name instead of by list index. The constructor sets the folder first, because gameOf(state)
 * takes the game from the state. select() picks the item, mount() acts on that selection, and
 * intoIni() reads back what was recorded.
 */
#include "mount_fixture.h"

#include <gtest/gtest.h>

#include "game/mount_state.h"

namespace korvana::test {

// An unknown name fails the test but still returns the first category, because a reference has to
// name something. Look at this failure before later ones.
const Category& categoryNamed(std::string_view name) {
    const Category* category = categoryByName(name);
    EXPECT_NE(category, nullptr) << name;
    return category ? *category : categoryTable().front();
}

MountFixture::MountFixture(std::string_view resourceList) : game(resourceList) {
    state.gameFolderEdit.set(game.root().string());
    fillCatalogueLists(state);
    // A fresh run: no category mounted yet.
    loadMountState(state, gameOf(state), false);
}

void MountFixture::select(std::string_view category, std::string_view item) {
    state.currentCategory.set(std::string(category));
    OptionList* list = itemList(state, categoryNamed(category));
    ASSERT_NE(list, nullptr) << category;
    const auto items = list->items();
    const auto it = std::find(items.begin(), items.end(), item);
    ASSERT_NE(it, items.end()) << item;
    list->setCurrentIndex(static_cast<int>(it - items.begin()));
}

std::filesystem::path MountFixture::writePackage(std::string_view category, std::string_view item,
                                                 std::string_view bytes) {
    const auto path = *packageFileOf(gameOf(state), categoryNamed(category), item);
    writeBytes(path, bytes);
    return path;
}

void MountFixture::mount() { mountCategoryItem(state, gameOf(state), notice, downloads); }

void MountFixture::mount(std::string_view category, std::string_view item) {
    select(category, item);
    mount();
}

std::string MountFixture::intoIni(std::string_view key) const { return readMountStateKey(gameOf(state), kMountSection, key); }

}  // namespace korvana::test
