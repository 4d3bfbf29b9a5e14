#pragma once
// platform/wine owns Wine prefixes, their registry and launchers, and starting programs in them.
// It never changes a prefix or its registry: it reads them and starts programs with their wine.
//
// Starting Windows programs with the wine that their prefix's launcher uses.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korvana {

// The wine a launcher runs a prefix with. An empty `wine` and `flatpakBottle` stand for the
// system's wine (the first "wine" in PATH).
struct WineRunner {
    std::string launcher;                  // "Lutris", "Bottles", "Steam Proton"; empty for the system's
    std::string name;                      // the runner's name, as the launcher's configuration gives it
    std::filesystem::path wine;            // the runner's own wine, where the launcher keeps it
    std::vector<std::string> environment;  // "NAME=value" the launcher sets for the prefix's programs
    std::string flatpakBottle;             // Bottles Flatpak: programs start through its bottles-cli
    std::string notice{};                  // what the user should know of the choice, shown with it
};

// The machine a Windows program is built for, from its PE header.
enum class PeMachine { NotProgram, I386, Amd64, Other };
PeMachine peMachineOf(const std::filesystem::path& exe);

// The parts of a wine installation: which programs it can run. Unknown layouts count as able.
struct WineParts {
    bool runs32 = true;
    bool runs64 = true;
};
WineParts winePartsOf(const std::filesystem::path& wine);

// The wine a runner stands for: the command that starts a program with it, what `status` shows,
// or why there is none (a Chinese text that names what was looked for and how to install it).
struct WineChoice {
    std::vector<std::string> command;  // the program's path follows
    std::filesystem::path wine;        // empty for the Bottles Flatpak
    std::string shown;
    std::string failure;
};
WineChoice chooseWine(const WineRunner& runner);

// A Windows program, the prefix it runs in, its working folder and its prefix's wine.
struct WineProgram {
    std::filesystem::path exe;
    std::filesystem::path prefix;
    std::filesystem::path workingFolder;
    WineRunner runner;
    int inheritedFd = -1;  // a descriptor that wine and the program hold open for as long as they run
};

// The command line, environment and working folder that start it, or why it cannot start (not a
// Windows program, a machine type no wine here runs, no wine able to run it).
struct WineCommand {
    std::vector<std::string> argv;
    std::vector<std::string> environment;  // "NAME=value" changes, WINEPREFIX among them
    std::filesystem::path workingFolder;
    std::string failure;
};
WineCommand wineCommandFor(const WineProgram& program);

struct StartOutcome {
    bool started = false;
    std::string failure;  // why not, in Chinese; empty when it started
};

// How long a started program is watched: wine says within this time when it cannot run it.
inline constexpr std::chrono::milliseconds kWineWatchPeriod{3000};

// Starts the program through its wine without waiting for it to end, and watches the first
// moments: an exit with an error, or wine's own words that it cannot run the program, is a
// failure with its reason. Debian's "wine32 is missing" hint is such words only for a 32-bit
// program: its wine runs a 64-bit one with wine64 after saying it. A program that ends at once without an error has started. whenEnded
// runs once wine has ended (when it started at all).
StartOutcome startWindowsProgram(const WineProgram& program, std::chrono::milliseconds watch = kWineWatchPeriod,
                                 std::function<void()> whenEnded = {});

// The nearest ancestor of path (itself included) that holds drive_c and system.reg, the marks of
// a Wine prefix; empty when none does.
std::filesystem::path winePrefixHolding(const std::filesystem::path& path);

}  // namespace korvana
