#pragma once
// into.ini below the game folder: which built-in categories the program has mounted, and a
// few per-game settings.
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/files.h"
#include "platform/fs/game_operation.h"
#include "platform/text/ini.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kMountStatePath = "\\into.ini";
inline constexpr const char* kMountSection = "挂载";
// Which item of a category is mounted, by the category's key: ours, the game never reads it.
inline constexpr const char* kMountedItemSection = "挂载项";

// The keys of the six category entries under [挂载], in their fixed order.
inline constexpr const char* kCategoryKeys[] = {"界面UI", "载入边框", "大龙皮肤", "技能边框", "载入背景", "守卫皮肤"};

// The entry text a category field holds while its category is mounted.
std::string categoryEntryText(std::string_view categoryKey);

std::string readMountStateKey(const GameOperation& game, std::string_view section, std::string_view key);
// The whole file, read and decoded once, for several keys; empty without a game folder.
IniDocument readMountStateFile(const GameOperation& game);
// Fails without a game folder, when the game folder is missing, or when the write fails.
IoResult writeMountStateKey(const FileWork& work, std::string_view section, std::string_view key,
                            std::string_view value);

// [挂载] key = value and [挂载项] key = item (empty: none), in one replacement of the file.
IoResult writeMountState(const FileWork& work, std::string_view key, std::string_view value, std::string_view item);
// The item recorded as mounted for a category key; empty when none is (a mount of an older
// version, or none at all).
std::string mountedItemOf(const IniDocument& mountState, std::string_view categoryKey);

// At start: when readFile, read [挂载] of each category into its field; then turn every field
// that holds "1" into its entry text and every other field into the empty text. A file that
// exists but cannot be read changes nothing.
void loadMountState(WindowState& state, const GameOperation& game, bool readFile);

}  // namespace korvana
