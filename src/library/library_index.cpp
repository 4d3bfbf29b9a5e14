/*
 * Carries the library list between add.ini and the rows of libraryList. Reads go through a
 * LibraryIndex, which keeps one decoded document until a write through the same object drops it.
 * The load functions fill the window's lists from the index, while the write methods turn rows
 * back into entries. Adding or removing a package therefore reloads the rows first, changes them,
 * and then writes the whole order back.
 */
#include "library/library_index.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <vector>

#include "platform/text/ini.h"
#include "platform/text/text.h"

namespace korvana {

// Exact match: "01" or an empty code gives none, which is what ends loadLibraryList early.
std::optional<std::string> stateText(std::string_view code) {
    if (code == kStateInLibrary) return kStateInLibraryText;
    if (code == kStateMounted) return kStateMountedText;
    if (code == kStateAssigned) return kStateAssignedText;
    return std::nullopt;
}

const std::array<AssignTarget, 6>& assignTargets() {
    // Static, so the pointers assignTargetByLabel hands out stay valid after the call. Only the
    // first row has a view name unlike its label and a picture folder apart from its package
    // folder.
    static const std::array<AssignTarget, 6> targets{{
        {"界面UI", "界面美化", &WindowState::组合框界面UI, "\\Date\\Img\\", "\\Date\\Back\\", "添加到界面UI"},
        {"载入边框", "载入边框", &WindowState::组合框载入边框, "\\Date\\zrbk\\", "\\Date\\zrbk\\", "添加到载入边框"},
        {"守卫皮肤", "守卫皮肤", &WindowState::组合框守卫皮肤, "\\Date\\swpf\\", "\\Date\\swpf\\", "添加到守卫皮肤"},
        {"载入背景", "载入背景", &WindowState::组合框载入背景, "\\Date\\bg\\", "\\Date\\bg\\", "添加到载入背景"},
        {"技能边框", "技能边框", &WindowState::组合框技能边框, "\\Date\\jnbk\\", "\\Date\\jnbk\\", "添加到技能边框"},
        {"大龙皮肤", "大龙皮肤", &WindowState::组合框大龙皮肤, "\\Date\\dlpf\\", "\\Date\\dlpf\\", "添加到大龙皮肤"},
    }};
    return targets;
}

const AssignTarget* assignTargetByLabel(std::string_view label) {
    for (const AssignTarget& target : assignTargets())
        if (target.label == label) return &target;
    return nullptr;
}

bool isStorableKey(std::string_view name) {
    // The empty test has to stay first, since front() of an empty view is undefined.
    return !name.empty() && name.find_first_of("=\r\n") == std::string_view::npos && trimBlanks(name) == name &&
           name.front() != '[' && name.front() != ';' && name.front() != '#';
}

std::string itemTextOf(std::string_view packageName) {
    // Can't be reversed: "a.zip" and "a.zip.zip" both become "a".
    return replaceAll(packageName, ".zip", "");
}

const IniDocument& LibraryIndex::document() const {
    // Filled on the first read, hence mutable. An unknown game folder gives an empty document. The
    // returned reference ends with the next write, which resets document_.
    if (!document_) {
        const auto path = game_.file(kLibraryIndexPath);
        document_ = path ? IniDocument::read(*path) : IniDocument();
    }
    return *document_;
}

std::string LibraryIndex::readIndex(std::string_view section, std::string_view key) const {
    return document().get(section, key);
}

IoResult LibraryIndex::written(IoResult result) const {
    // Dropped after a failed write too, so the next read shows what the file really holds.
    document_.reset();
    return result;
}

IoResult LibraryIndex::writeIndex(std::string_view section, std::string_view key, std::string_view value) const {
    const auto path = game_.file(kLibraryIndexPath);
    if (!path) return IoResult::fail(ENOENT);
    if (!isStorableKey(key)) return IoResult::fail(EINVAL);
    return written(iniWrite(*path, section, key, value));
}

IoResult LibraryIndex::writeEntryOrder(std::span<const IniEntry> erasures) const {
    const auto path = game_.file(kLibraryIndexPath);
    if (!path) return IoResult::fail(ENOENT);
    const ListRows& rows = state_.libraryList;
    const int count = rows.rowCount();
    std::vector<IniEntry> entries;
    // Names are values here, not keys, so rows that writePerRow has to skip still keep their place
    // in the order.
    for (int row = 1; row <= count; ++row)
        entries.push_back({kOrderSection, std::to_string(row), rows.cell(row, kNameColumn)});
    entries.push_back({kCountSection, "n", std::to_string(count)});
    entries.insert(entries.end(), erasures.begin(), erasures.end());
    return written(iniWriteAll(*path, entries));
}

IoResult LibraryIndex::writePerRow(std::string_view section, int valueColumn, std::span<const IniEntry> alsoWrite) const {
    const auto path = game_.file(kLibraryIndexPath);
    if (!path) return IoResult::fail(ENOENT);
    const ListRows& rows = state_.libraryList;
    std::vector<IniEntry> entries;
    for (int row = 1; row <= rows.rowCount(); ++row) {
        // A hand-edited index can list names that no key can hold; their records cannot be written.
        if (const std::string name = rows.cell(row, kNameColumn); isStorableKey(name))
            entries.push_back({std::string(section), name, rows.cell(row, valueColumn)});
    }
    entries.insert(entries.end(), alsoWrite.begin(), alsoWrite.end());
    // With nothing to write, the file and the cached document are left alone.
    if (entries.empty()) return {};
    return written(iniWriteAll(*path, entries));
}

IoResult LibraryIndex::writeCategories(std::span<const IniEntry> alsoWrite) const {
    return writePerRow(kLabelSection, kLabelColumn, alsoWrite);
}

IoResult LibraryIndex::writeNoteTimes() const { return writePerRow(kNoteTimeSection, kNoteTimeColumn); }

int LibraryIndex::entryCount() const {
    const std::string text = readIndex(kCountSection, "n");
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // Digits are read up to the first other character, so "12x" counts as 12; "-3" and numbers too
    // large for int give 0. Ruling out negatives also matters below, where -1 as size_t would
    // become huge and yield the line count.
    if (error != std::errc() || count < 0) return 0;
    (void)end;
    // n=500 in a document of 40 lines gives 40, which bounds the loops over the entries.
    return static_cast<int>(std::min<std::size_t>(count, document().lineCount()));
}

std::vector<IniEntry> packageKeyErasures(std::string_view name) {
    std::vector<IniEntry> erasures;
    // The order section is absent because its keys are positions, not names; removeIndexEntry
    // frees the last position itself.
    for (const char* section : {kStateSection, kLabelSection, kNoteTimeSection, kStoredNameSection})
        erasures.push_back(iniErasure(section, name));
    return erasures;
}

void loadLibraryList(WindowState& state, const GameOperation& game) {
    ListRows& rows = state.libraryList;
    rows.deleteAll();
    const LibraryIndex index(state, game);
    const int count = index.entryCount();
    for (int i = 1; i <= count; ++i) {
        const std::string name = index.readIndex(kOrderSection, std::to_string(i));
        // Appended before the state is checked: with codes "0", "1", "7" the third row shows its
        // name alone, and a fourth entry is not read.
        const int row = rows.appendRow(name);
        const auto text = stateText(index.readIndex(kStateSection, name));
        if (!text) return;  // the rest of the index is not trusted
        rows.setCell(row, kStateColumn, *text);
        rows.setCell(row, kNoteTimeColumn, index.readIndex(kNoteTimeSection, name));
        rows.setCell(row, kLabelColumn, index.readIndex(kLabelSection, name));
    }
}

namespace {

// Loads the list again, selecting the package that was selected before.
void reloadLibraryList(WindowState& state, const GameOperation& game) {
    ListRows& rows = state.libraryList;
    // Taken before the load deletes the rows, and kept as a name because the package's row number
    // may change.
    const std::string selected = rows.cell(rows.selectedRow(), kNameColumn);
    loadLibraryList(state, game);
    if (!selected.empty()) rows.selectFirstWithName(selected);
}

}  // namespace

IoResult appendIndexEntry(WindowState& state, const FileWork& work, std::string_view name) {
    reloadLibraryList(state, work.game());
    const int row = state.libraryList.appendRow(std::string(name));
    state.libraryList.setCell(row, kStateColumn, kStateInLibraryText);
    // Writes order and count only. The state set above is in the list alone, and a later load
    // stops at this entry unless the index has a state code for it.
    return LibraryIndex(state, work.game()).writeEntryOrder();
}

IoResult removeIndexEntry(WindowState& state, const FileWork& work, std::string_view name) {
    reloadLibraryList(state, work.game());
    ListRows& rows = state.libraryList;
    // A lower count afterwards is the sign that a row was found. For an unknown name nothing is
    // erased and the order is written back unchanged.
    const int before = rows.rowCount();
    for (int row = 1; row <= rows.rowCount(); ++row)
        if (rows.cell(row, kNameColumn) == name) {
            // Only the first exact match goes; a duplicate stays listed, and then keeps the shared
            // keys.
            rows.deleteRow(row);
            break;
        }
    // Its keys stay while another row shares them (names compare without letter case there).
    bool shared = false;
    for (int row = 1; row <= rows.rowCount(); ++row) shared = shared || equalsIgnoringCase(rows.cell(row, kNameColumn), name);
    std::vector<IniEntry> erasures;
    if (!shared && rows.rowCount() < before && isStorableKey(name)) erasures = packageKeyErasures(name);
    // The order's last slot is free now.
    if (rows.rowCount() < before) erasures.push_back(iniErasure(kOrderSection, std::to_string(before)));
    // Removing b from a, b, c writes 1=a, 2=c and n=2, then erases position 3 and, as no other row
    // shares them, b's own keys.
    return LibraryIndex(state, work.game()).writeEntryOrder(erasures);
}

IoResult markAllUnmounted(WindowState& state, const FileWork& work) {
    const LibraryIndex index(state, work.game());
    std::vector<IniEntry> unmounted;
    for (int i = 1; i <= index.entryCount(); ++i) {
        const std::string name = index.readIndex(kOrderSection, std::to_string(i));
        // Packages with code "2" keep it, as only mounted ones are collected.
        if (isStorableKey(name) && index.readIndex(kStateSection, name) == kStateMounted)
            unmounted.push_back({kStateSection, name, kStateInLibrary});
    }
    IoResult result;
    if (!unmounted.empty()) result = iniWriteAll(*work.file(kLibraryIndexPath), unmounted);
    // The write above bypasses index, whose document is now out of date; the reload reads through
    // a new object. It runs after a failed write as well, so the list follows the file.
    reloadLibraryList(state, work.game());
    return result;
}

// Each insert goes on top, so entries a, b of one category appear as b, a. The option lists aren't
// cleared here, and state codes aren't looked at, so an invalid one doesn't end this loop as it
// does in loadLibraryList.
void loadLibraryAssignments(WindowState& state, const GameOperation& game) {
    const LibraryIndex index(state, game);
    const int count = index.entryCount();
    for (int i = 1; i <= count; ++i) {
        const std::string name = index.readIndex(kOrderSection, std::to_string(i));
        if (const AssignTarget* target = assignTargetByLabel(index.readIndex(kLabelSection, name)))
            (state.*(target->list)).insertTop(itemTextOf(name));
    }
}

}  // namespace korvana
