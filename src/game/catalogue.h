#pragma once
// The built-in catalogue: eight categories of beautification items plus the library tile. An item
// is its name alone: the name gives the package, the preview and the download request.
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/fs/game_operation.h"
#include "state/window_state.h"

namespace korvana {

enum class CategoryKind {
    List,     // the package is copied to one fixed file and listed in the resource list
    Extract,  // the package is unpacked into the game folder
    Library,  // the user's own packages, with lists and handlers of their own
};

// What a missing package asks the download for: the item's own text, or the category's name.
enum class DownloadKey { Item, Category };

struct Category {
    std::string_view name;           // the value of currentCategory while the category is open
    int tile;                        // 1..9, row-major on the beautify page
    std::string_view tileWords;      // the words on the tile, lines separated by a space
    std::string_view listName;       // the option list's name ("组合框界面UI"); empty for the library
    OptionList WindowState::*items;  // null for the library
    CategoryKind kind;
    std::string_view packageFolder;  // below gameRoot, ends with a backslash
    std::string_view previewFolder;
    // List kind only (empty otherwise).
    std::string_view mountedFile;
    std::string_view entryKey;      // the category entry field and its key under [挂载]
    TextField WindowState::*entry;  // null unless list kind
    std::string_view restoreItem;
    DownloadKey downloadKey;
    std::span<const char* const> fixedItems;
};

// All nine rows, by tile.
const std::array<Category, 9>& categoryTable();
const Category* categoryByName(std::string_view name);
const Category* categoryByTile(int tile);
// The list category whose entry field has this key ("界面UI" gives "界面美化"), or null.
const Category* categoryByEntryKey(std::string_view key);
// The row of currentCategory, or null when it names none.
const Category* currentCategoryRow(const WindowState& state);

// Puts the fixed items into the eight item lists of a fresh state, nothing selected. Call once,
// before library items are inserted at the top.
void fillCatalogueLists(WindowState& state);

// The item list and entry field of a category in a state (null for the library / non-list kinds).
OptionList* itemList(WindowState& state, const Category& category);
const OptionList* itemList(const WindowState& state, const Category& category);
TextField* entryField(WindowState& state, const Category& category);

std::string currentItemText(const WindowState& state, const Category& category);

// The file below gameRoot whose presence means that the previews of a tile's category are
// installed ("\Date\侦察守卫操作.jpg" for tile 1, "\Date\zrbk\所有人变王者.jpg" for tiles 2 to 8);
// empty for the library tile.
std::string_view previewMarkerFile(int tile);

// "\Date\zrbk\白银变王者.zip": package folder + item + ".zip" (preview: preview folder, ".jpg").
std::string packagePathOf(const Category& category, std::string_view item);
std::string previewPathOf(const Category& category, std::string_view item);
// The files on disk for an item; none without a game folder or when the item is not a plain
// file name (library item names come from outside).
std::optional<FilePath> packageFileOf(const GameOperation& game, const Category& category, std::string_view item);
std::optional<FilePath> previewFileOf(const GameOperation& game, const Category& category, std::string_view item);

// The text a missing package hands to the download for item.
std::string downloadKeyFor(const Category& category, std::string_view item);

}  // namespace korvana
