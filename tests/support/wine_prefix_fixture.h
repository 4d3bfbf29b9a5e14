#pragma once
#include <filesystem>

namespace korvana::test {

// A Wine prefix as players have one: drive_c, dosdevices/c: and a system.reg whose
// HKLM\Software\Tencent\LOL InstallPath is C:\Games\LOL. With withGame the folder holds the
// game's two marks (TCLS\Client.exe, a 32-bit Windows program, and Game\ClientZips.txt). Returns that folder.
std::filesystem::path writeWinePrefixNamingGame(const std::filesystem::path& prefix, bool withGame = true);

}  // namespace korvana::test
