#pragma once
// The state check: whether the resource list, into.ini, the library index add.ini, the mounted
// copies in "\Game\Korvana\" and the library's files agree, and the repair of what does not.
// After a game update rewrote the list, a crash, a full disk or a hand edit, each disagreement
// is a finding with the repair it allows. The game's own lines are reported, never touched.
#include <cstddef>
#include <string>
#include <vector>

#include "game/package_contents.h"
#include "state/notice.h"
#include "state/window_state.h"

namespace korvana {

enum class FindingKind {
    LostListing,            // recorded as mounted, but its line is missing from the list
    BrokenMountedFile,      // a mounted copy (recorded or listed) that is missing or not a readable ZIP
    DanglingLine,           // a "Korvana\" line that nothing records and whose file is unusable
    UnrecordedLine,         // a "Korvana\" line that nothing records (its record was deleted) over a usable file
    OrphanFile,             // a file in "\Game\Korvana\" that no line and no record names
    IndexEntryWithoutFile,  // an add.ini entry whose package file in "\Date\add\" is missing
    FileWithoutIndexEntry,  // a package file in "\Date\add\" that no entry names
    TornIndexEntry,         // an add.ini entry without name or valid state (the list stops there)
    Leftover,               // a temporary file of a run that was killed
    GameArchiveMissing,     // a line of the game (or another tool) whose archive is missing
    UnfinishedAssignment,   // a package's copy in a category's folder that no record assigns there
    UnfinishedLook,         // a look's apply that a killed run left half done
};

enum class RepairKind {
    Relist,              // listed again, in the fixed order
    Recopy,              // copied again from the package's source
    RestoreLibraryFile,  // the library's file copied back from an intact copy
    ClearRecord,         // cannot be repaired: the record is cleared (and its line dropped)
    DropLine,            // its line leaves the list
    FixIndexEntry,       // the entry is dropped from the index, or its state set from the facts
    AddToIndex,          // the package joins the library as not mounted
    RemoveAfterAsking,   // deleted, once the user agrees
    FinishLook,          // the look is applied again, whole
    None,                // reported only
};

struct Finding {
    FindingKind kind;
    RepairKind repair;
    std::string text;        // what is wrong, in the user's words
    std::string repairText;  // what the repair does about it
};

struct StateCheck {
    bool hasGameFolder = false;
    std::vector<Finding> findings;
    // Between the mounted packages, in the order the repaired list names them.
    std::vector<ConflictGroup> conflicts;
    // Every recorded mount lost its line at once (the game's updater rewrote the list): how many.
    int lostAfterUpdate = 0;
    bool repairable() const;
};

inline constexpr const char* kCheckRepairTitle = "检查与修复";
inline constexpr const char* kRepairQuestion = "是否修复？";

// Reads, under the game folder's lock, without changing anything.
StateCheck checkGameState(const WindowState& state, const GameOperation& game);
// The report: the findings with their repairs, then the conflicts. Each section shows at most
// linesPerSection lines and says how many more there are.
std::string stateCheckReport(const StateCheck& check, std::size_t linesPerSection = static_cast<std::size_t>(-1));
// Checks, asks before it deletes anything, then repairs in one step under the lock from a fresh
// reading (deleting only the files the player agreed to), and tells what it did (the records it
// had to clear by name) once the lock is released. The window's state takes the repaired mount
// state.
void repairGameState(WindowState& state, const GameOperation& game, Notice& notice);

}  // namespace korvana
