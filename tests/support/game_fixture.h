#pragma once
#include <filesystem>
#include <string>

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
