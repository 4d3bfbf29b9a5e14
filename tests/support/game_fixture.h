#pragma once
#include <filesystem>
#include <string>

#include "platform/fs/game_operation.h"
#include "state/window_state.h"
#include "support/temp_dir.h"

namespace korvana::test {

// A folder laid out like a game folder: TCLS\Client.exe and Game\ClientZips.txt.
class GameFolderFixture {
public:
    explicit GameFolderFixture(std::string_view resourceList = "Aatrox.zip\r\nYasuo.zip\r\n");
    std::filesystem::path root() const { return dir_.path() / "LOL"; }
    std::filesystem::path operator/(std::string_view relative) const { return root() / relative; }
    std::string resourceList() const { return readBytes(root() / "Game" / "ClientZips.txt"); }
    const TempDir& temp() const { return dir_; }

private:
    TempDir dir_;
};

}  // namespace korvana::test

namespace korvana {

// An operation on the game folder that state's field names now, as the window starts one.
inline GameOperation gameOf(const WindowState& state) { return GameOperation(state.gameFolderEdit.get()); }

}  // namespace korvana
