/*
 * Fills the temporary folder with the two game files through writeBytes, which also creates their
 * folders.
 */
#include "support/game_fixture.h"

namespace korvana::test {

GameFolderFixture::GameFolderFixture(std::string_view resourceList) {
    writeBytes(root() / "TCLS" / "Client.exe", "MZ");
    writeBytes(root() / "Game" / "ClientZips.txt", resourceList);
}

}  // namespace korvana::test
