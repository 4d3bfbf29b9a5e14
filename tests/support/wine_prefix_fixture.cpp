/*
 * Lays out a Wine prefix on disk whose registry names a game folder, and fills that folder on
 * request with a Windows executable and a list file.
 */
#include "support/wine_prefix_fixture.h"

#include "support/temp_dir.h"
#include "support/windows_program.h"

namespace korvana::test {

std::filesystem::path writeWinePrefixNamingGame(const std::filesystem::path& prefix, bool withGame) {
    std::filesystem::create_directories(prefix / "drive_c");
    std::filesystem::create_directories(prefix / "dosdevices");
    std::filesystem::create_symlink("../drive_c", prefix / "dosdevices/c:");
    writeBytes(prefix / "system.reg",
               "WINE REGISTRY Version 2\n\n[Software\\\\Tencent\\\\LOL] 1700000000\n\"InstallPath\"=\"C:\\\\Games\\\\LOL\"\n");
    // Without withGame this path is returned but not created here, so the registry names a folder
    // with nothing behind it.
    const auto game = prefix / "drive_c/Games/LOL";
    if (withGame) {
        writeBytes(game / "TCLS/Client.exe", windowsProgram("i686"));
        writeBytes(game / "Game/ClientZips.txt", "Aatrox.zip\r\n");
    }
    return game;
}

}  // namespace korvana::test
