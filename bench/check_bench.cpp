// The state check and the conflict scan over a large mounted library:
//   check_bench [WORK_FOLDER] [ROUNDS]
// A game folder with 50 mounted library packages of 2,000 entries each (every tenth path shared
// with the packages before it), listed in the resource list and recorded in add.ini. Measures,
// in process, the median over the rounds of the whole check (which scans the conflicts too) and
// of the conflict scan alone (`korvana conflicts`), then the median wall time of `korvana check`
// as a process of its own, start-up included. The page cache is warm (one round before timing).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/package_contents.h"
#include "library/library_index.h"
#include "library/package_names.h"
#include "library/folder_check.h"
#include "platform/archive/zip_write.h"
#include "platform/fs/files.h"
#include "platform/text/ini.h"

namespace fs = std::filesystem;
using namespace korvana;

namespace {

constexpr int kPackages = 50;
constexpr int kEntries = 2000;
constexpr double kGoalMs = 200;

void makeGameFolder(const fs::path& root) {
    fs::remove_all(root);
    fs::create_directories(root / "TCLS");
    writeFileAtomic(root / "TCLS" / "Client.exe", "MZ");
    std::string list = "Aatrox.zip\r\nYasuo.zip\r\n";
    fs::create_directories(root / "Game" / "Korvana");
    fs::create_directories(root / "Date" / "add");
    for (const char* archive : {"Aatrox.zip", "Yasuo.zip"}) writeFileAtomic(root / "Game" / archive, "game archive");
    std::vector<IniEntry> index = {{"n", "n", std::to_string(kPackages)}};
    for (int p = 1; p <= kPackages; ++p) {
        std::vector<ZipMember> members;
        for (int i = 0; i < kEntries; ++i) {
            // Every tenth path is one that other packages hold too.
            const std::string name = i % 10 == 0 ? "DATA/Shared/Textures/file" + std::to_string(i % 400) + ".dds"
                                                 : "DATA/Package" + std::to_string(p) + "/Textures/file" +
                                                       std::to_string(i) + ".dds";
            members.push_back({name, std::string(64, static_cast<char>('a' + i % 26)), true});
        }
        const std::string bytes = zipArchive(members);
        const std::string name = "美化包" + std::to_string(p) + ".zip";
        const std::string stored = "meihuabao" + std::to_string(1700000000000LL + p) + "k.zip";
        writeFileAtomic(root / "Date" / "add" / name, bytes);
        writeFileAtomic(root / "Game" / "Korvana" / stored, bytes);
        list += "Korvana\\" + stored + "\r\n";
        index.push_back({"add", std::to_string(p), name});
        index.push_back({"挂载", name, "1"});
        index.push_back({"get", name, stored});
    }
    writeFileAtomic(root / "Game" / "ClientZips.txt", list);
    iniWriteAll(root / "Date" / "add" / "add.ini", index);
}

double medianMs(int rounds, const std::function<void()>& run) {
    run();  // warms the page cache
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> words = args;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "korvana-check-bench";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const fs::path root = work / "game";
    makeGameFolder(root);
    WindowState state;
    const GameOperation game(root.string());

    StateCheck check;
    const double checkMs = medianMs(rounds, [&] { check = checkGameState(state, game); });
    std::size_t groups = 0, sharedPaths = 0;
    const double conflictMs = medianMs(rounds, [&] {
        const auto found = findConflicts(mountedPackages(game, libraryPackageNamer(state, game)));
        groups = found.size();
        sharedPaths = 0;
        for (const auto& group : found) sharedPaths += group.paths.size();
    });
    const std::string config = (work / "config.ini").string();
    int status = 0;
    const double processMs = medianMs(
        rounds, [&] { status = runProgram({KORVANA_BINARY, "--config", config, "--game", root.string(), "check"}); });

    std::printf("%d mounted packages of %d entries; findings: %zu; conflict groups: %zu (%zu shared paths)\n",
                kPackages, kEntries, check.findings.size(), groups, sharedPaths);
    std::printf("check (conflict scan included), in process: %.1f ms (goal under %.0f ms)\n", checkMs, kGoalMs);
    std::printf("conflict scan alone (korvana conflicts), in process: %.1f ms\n", conflictMs);
    std::printf("korvana check as a process, start-up included: %.1f ms (exit status %d)\n", processMs, status);
    fs::remove_all(work);
    return checkMs < kGoalMs ? 0 : 1;
}
