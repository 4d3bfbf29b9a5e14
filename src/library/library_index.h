#pragma once
// The library index "\Date\add\add.ini" and the rows of libraryList derived from it.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/files.h"
#include "platform/fs/game_operation.h"
#include "platform/text/ini.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kLibraryFolderPath = "\\Date\\add";
inline constexpr const char* kLibraryIndexPath = "\\Date\\add\\add.ini";
inline constexpr const char* kLibraryIndexFileName = "add.ini";
// currentCategory while the library view is open.
inline constexpr const char* kLibraryCategory = "英雄皮肤";

// Columns of libraryList (column 2 is never written).
inline constexpr int kNameColumn = 1;
inline constexpr int kStateColumn = 3;
inline constexpr int kLabelColumn = 4;
inline constexpr int kNoteTimeColumn = 5;

// Sections of the index.
inline constexpr const char* kCountSection = "n";
inline constexpr const char* kOrderSection = "add";
inline constexpr const char* kStateSection = "挂载";
inline constexpr const char* kLabelSection = "in";
inline constexpr const char* kNoteTimeSection = "time";
inline constexpr const char* kStoredNameSection = "get";

// State codes and the texts column 3 shows for them.
inline constexpr const char* kStateInLibrary = "0";
inline constexpr const char* kStateMounted = "1";
inline constexpr const char* kStateAssigned = "2";
inline constexpr const char* kStateInLibraryText = "未挂载";
inline constexpr const char* kStateMountedText = "已挂载";
inline constexpr const char* kStateAssignedText = "已添加";
// The text of a state code; none for anything but "0", "1" and "2".
std::optional<std::string> stateText(std::string_view code);

// A built-in category that a library package can be given to.
struct AssignTarget {
    std::string_view label;     // column 4 and section "in"
    std::string_view viewName;  // currentCategory of the category's view
    OptionList WindowState::*list;
    std::string_view packageFolder;  // below gameRoot, ends with a backslash
    std::string_view pictureFolder;
    std::string_view command;
};
const std::array<AssignTarget, 6>& assignTargets();
// Exact comparison; null when label is none of the six.
const AssignTarget* assignTargetByLabel(std::string_view label);

// Whether a package name can be a key of the index: "=" or blanks at the ends would change the
// key it is read back under, and a leading "[", ";" or "#" would make another kind of line.
bool isStorableKey(std::string_view name);

// The option-list text of a package: its name with every ".zip" (this letter case) removed.
std::string itemTextOf(std::string_view packageName);

// Key-by-key access to add.ini of the operation's game folder. The file is read and decoded once
// for the reads of one index object, again after its writes.
class LibraryIndex {
public:
    LibraryIndex(const WindowState& state, const GameOperation& game) : state_(state), game_(game) {}

    std::string readIndex(std::string_view section, std::string_view key) const;
    IoResult writeIndex(std::string_view section, std::string_view key, std::string_view value) const;
    // [add] i = column 1 of row i for every row, then [n] n = the row count; then, in the same
    // replacement of the file, the erasures.
    IoResult writeEntryOrder(std::span<const IniEntry> erasures = {}) const;
    // [in] (column 1 of row i) = column 4 of row i, for every row whose name can be a key; then,
    // in the same replacement of the file, alsoWrite.
    IoResult writeCategories(std::span<const IniEntry> alsoWrite = {}) const;
    // [time] (column 1 of row i) = column 5 of row i, likewise.
    IoResult writeNoteTimes() const;
    // [n] n as a number; empty or unreadable counts as 0. Every entry needs a line of its own: a
    // hand-edited count beyond the file's lines names nothing more.
    int entryCount() const;

private:
    const IniDocument& document() const;
    IoResult writePerRow(std::string_view section, int valueColumn, std::span<const IniEntry> alsoWrite = {}) const;
    IoResult written(IoResult result) const;
    const WindowState& state_;
    GameOperation game_;
    mutable std::optional<IniDocument> document_;
};

// Deletes the keys of a package that has left the index (state, category, note time, stored
// name): a package added again under its name starts afresh.
std::vector<IniEntry> packageKeyErasures(std::string_view name);

// Fills libraryList from the index, stopping at the first entry without a valid state code.
void loadLibraryList(WindowState& state, const GameOperation& game);
// The order of the index with name added at the end, or taken out, as one step under the game
// folder's lock from the index as it stands: another process may have changed it since the list
// was loaded. The list shows the result; the selection stays on its package.
IoResult appendIndexEntry(WindowState& state, const FileWork& work, std::string_view name);
IoResult removeIndexEntry(WindowState& state, const FileWork& work, std::string_view name);
// Records every package recorded as mounted as not mounted, in one replacement of the index: for
// a restore that took every line out of the list. The list shows the result.
IoResult markAllUnmounted(WindowState& state, const FileWork& work);
// Puts every package given to a category at the top of that category's option list.
void loadLibraryAssignments(WindowState& state, const GameOperation& game);

}  // namespace korvana
