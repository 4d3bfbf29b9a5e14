#pragma once
// Facts about the running program and its user's session.
#include <filesystem>

namespace korvana {

std::filesystem::path programFolder();     // the folder of the running executable; empty if unknown
std::filesystem::path userConfigFolder();  // $XDG_CONFIG_HOME/korvana, else ~/.config/korvana
bool folderWritable(const std::filesystem::path& folder);
bool hasDisplay();  // an X11 or Wayland display is named
bool standardInputIsTerminal();
bool standardOutputIsTerminal();

}  // namespace korvana
