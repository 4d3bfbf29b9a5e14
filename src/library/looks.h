#pragma once
// Looks (方案): what is mounted — the item of each of the six list categories and the library's
// packages, with the order of their lines in the resource list — kept under a name with the game
// folder and applied again in one step.
//
// A look is the file "\Korvana\方案\<name>.ini" below the game folder (GBK, as the game folder's
// other INI files; outside "\Date", which "删除已安装美化包" removes):
//   [分类]      <category key>=<item>     one line per category; empty: at the game's default
//   [资源列表]  1=<entry>, 2=<entry>...    the program's lines in list order, each a category key
//                                         (界面UI...) or a library package's name (…​.zip)
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_services.h"
#include "platform/fs/game_operation.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kLooksFolderPath = "\\Korvana\\方案";

struct Look {
    std::map<std::string, std::string> items;  // category key → item; empty: none
    std::vector<std::string> lines;            // category keys and library package names, in list order
    bool operator==(const Look&) const = default;
};

// A name a look can be saved under: a plain file name without control characters, storable in GBK.
bool isUsableLookName(std::string_view name);
// What is mounted now, as a look. A category mounted before items were recorded counts as at
// its default (its item is not known).
Look currentLook(const WindowState& state, const GameOperation& game);
// The saved looks' names, sorted.
std::vector<std::string> lookNames(const GameOperation& game);
std::optional<Look> readLook(const GameOperation& game, std::string_view name);
IoResult saveLook(const FileWork& work, std::string_view name, const Look& look);
// The look's file as saveLook writes it, at file (a shared look's manifest).
IoResult writeLookFile(const FilePath& file, const Look& look);
IoResult deleteLook(const FileWork& work, std::string_view name);
// Fails with EEXIST when to is taken.
IoResult renameLook(const FileWork& work, std::string_view from, std::string_view to);
// The look's text for a person: one line per category, then the library's packages.
std::string lookText(const Look& look);

// What the look needs that is not there: a built-in item whose package is not downloaded, a
// library package that is not in the library (or whose file is gone). Shown names.
std::vector<std::string> missingForLook(const WindowState& state, const GameOperation& game, const Look& look);
// The question put before an apply that would leave out what missingForLook named; name as shown.
std::string missingForLookQuestion(std::string_view name, const std::vector<std::string>& missing);

// Makes what is mounted the look, under the lock: the copies first, then the records (into.ini,
// add.ini), then the resource list, then the copies no longer used. What missingForLook names is
// left out. The game's own lines stay as they are. The look is written to kUnfinishedLookPath
// before the first step and removed after the last: a run killed in between leaves it, and the
// state check's repair applies it again (finishUnfinishedLook), so the folder ends as the look.
inline constexpr const char* kUnfinishedLookPath = "\\Korvana\\应用中的方案.ini";
IoResult applyLook(WindowState& state, const FileWork& work, const Look& look, const PendingMessages& processPending);
// The look an apply left unfinished, if one did.
std::optional<Look> unfinishedLook(const GameOperation& game);
// Applies it again; nothing to do is success.
IoResult finishUnfinishedLook(WindowState& state, const FileWork& work);

}  // namespace korvana
