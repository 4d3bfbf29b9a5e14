#pragma once
// One reading of the game folder for the state check: the findings, and what a repair of them
// would write. The check reports the findings; the repair, under the same hold of the lock,
// writes the actions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/folder_check.h"
#include "platform/fs/file_path.h"
#include "platform/text/ini.h"

namespace korvana {

struct FileCopy {
    FilePath from;
    FilePath to;
};

struct Removal {
    std::string shown;
    FilePath path;
};

// What a repair writes, decided from one reading of the folder.
struct RepairActions {
    std::vector<FileCopy> copies;
    bool needsMountedFolder = false;
    std::vector<IniEntry> indexWrites;
    std::vector<IniEntry> mountStateWrites;
    std::optional<std::string> newList;
    std::vector<Removal> removals;
    std::vector<std::string> cleared;  // the records that could not be repaired
};

struct StateSurvey {
    StateCheck check;
    RepairActions actions;
};

// A name as the messages quote it.
inline std::string inQuotes(std::string_view text) { return "“" + std::string(text) + "”"; }

// Reads under the game folder's lock (taken again by a caller that holds it), changing nothing.
StateSurvey surveyGameState(const WindowState& state, const GameOperation& game);

}  // namespace korvana
