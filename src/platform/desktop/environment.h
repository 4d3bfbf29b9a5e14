#pragma once
// Facts about the running program and its user's session.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace korvana {

std::filesystem::path programFolder();     // the folder of the running executable; empty if unknown
std::filesystem::path programFile();       // the running executable; empty if unknown
// Where one of Korvana's other programs stands: beside the running one (the build), then in
// ../libexec/korvana from its folder (installed). Empty if the running program is unknown.
std::vector<std::filesystem::path> companionProgramPlaces(const std::string& name);
std::filesystem::path homeFolder();        // $HOME; empty when it is not set
std::filesystem::path userConfigFolder();  // $XDG_CONFIG_HOME/korvana, else ~/.config/korvana
std::filesystem::path userDataFolder();    // $XDG_DATA_HOME/korvana, else ~/.local/share/korvana
std::filesystem::path userCacheFolder();   // $XDG_CACHE_HOME/korvana, else ~/.cache/korvana
std::filesystem::path userStateFolder();   // $XDG_STATE_HOME/korvana, else ~/.local/state/korvana
bool folderWritable(const std::filesystem::path& folder);
long processId();  // of the running program, for names no other running program uses
// No process of this number runs any more: what it left named after itself is stale.
bool processIsGone(long pid);
// Whether the process that made something at madeAt (seconds since the epoch) is gone: no process
// has its number, or the one that has it now started later (the number was given again).
bool processIsGoneSince(long pid, std::int64_t madeAt);
bool hasDisplay();  // an X11 or Wayland display is named
std::tm currentLocalTime();  // now, in the session's time zone
// Without TZ, the C library looks at /etc/localtime again at every local-time conversion (the
// archive reader makes one per entry: a stat of that file per entry). Naming that same file in TZ
// once, before any thread starts, keeps the zone and drops the repeated look.
void settleTimeZone();
bool standardInputIsTerminal();
bool standardOutputIsTerminal();

}  // namespace korvana
