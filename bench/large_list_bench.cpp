// The state check and the package commands at their stated bounds, each as a process of its own:
//   large_list_bench [WORK_FOLDER] [ROUNDS] [package]
// 1. `korvana check` of a resource list of 1,000,000 game archives that are all missing
//    (goal: under 5 s and 300 MB peak resident memory);
// 2. `korvana check` of a 200 MB resource list of missing archives (under 10 s and 1 GB);
// 3. a package of 1,000,000 entries: `korvana library add`, then, mounted, `korvana conflicts`
//    and `korvana check` (each under 2 s and 200 MB).
// Wall time, processor time (user + system) and peak resident memory (the child's ru_maxrss) of
// each run; the package's runs are repeated ROUNDS times (default 1), each round in a fresh game
// folder, and "package" skips the two lists. Exits with 1 when a run misses its goal or fails. The folders are made in forked children: a child spawned from
// here starts its peak at this process's peak, which must stay small.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/archive/zip_write.h"
#include "platform/fs/files.h"

namespace fs = std::filesystem;
using namespace korvana;

namespace {

struct Measured {
    double seconds = 0;
    double processor = 0;  // user + system seconds
    double megabytes = 0;  // peak resident
    int status = -1;
};

Measured runProgram(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    Measured measured;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return measured;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measured.processor = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    measured.megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return measured;
}

// Runs make in a child of its own, so that what it allocates never counts for this process.
void inChild(const std::function<void()>& make) {
    const pid_t pid = fork();
    if (pid == 0) {
        make();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

fs::path makeGameFolder(const fs::path& root, const std::string& list) {
    fs::remove_all(root);
    fs::create_directories(root / "Game");
    fs::create_directories(root / "TCLS");
    writeFileAtomic(root / "TCLS" / "Client.exe", "MZ");
    writeFileAtomic(root / "Game" / "ClientZips.txt", list);
    for (const char* archive : {"Aatrox.zip", "Yasuo.zip"}) writeFileAtomic(root / "Game" / archive, "game archive");
    return root;
}

// Lines of missing archives until the list holds at least bytes (or lines lines).
std::string missingArchives(std::size_t lines, std::size_t bytes) {
    std::string list = "Aatrox.zip\r\nYasuo.zip\r\n";
    for (std::size_t i = 0; i < lines || list.size() < bytes; ++i)
        list += "CharacterTextures" + std::to_string(i) + ".zip\r\n";
    return list;
}

struct Goal {
    const char* what;
    double seconds;
    double megabytes;
};

bool report(const Goal& goal, const Measured& m, int expectedStatus) {
    const bool met = m.status == expectedStatus && m.seconds < goal.seconds && m.megabytes < goal.megabytes;
    std::printf("%-50s %6.2f s (CPU %5.2f s) %7.1f MB  (goal under %.0f s, %.0f MB; exit %d)%s\n", goal.what, m.seconds,
                m.processor, m.megabytes, goal.seconds, goal.megabytes, m.status, met ? "" : "  MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "korvana-large-list-bench";
    const std::string config = (work / "config.ini").string();
    const auto korvana = [&](const fs::path& game, std::vector<std::string> args) {
        args.insert(args.begin(), {KORVANA_BINARY, "--config", config, "--game", game.string()});
        return runProgram(args);
    };
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const bool packageOnly = argc > 3 && std::string(argv[3]) == "package";
    fs::create_directories(work);
    bool met = true;

    if (!packageOnly) {
        const fs::path million = work / "million";
        inChild([&] { makeGameFolder(million, missingArchives(1000000, 0)); });
        met &= report({"check, 1,000,000 missing game archives", 5, 300}, korvana(million, {"check"}), 1);
        fs::remove_all(million);

        const fs::path large = work / "large";
        inChild([&] { makeGameFolder(large, missingArchives(0, 200u << 20)); });
        std::printf("(the 200 MB list: %ju bytes)\n", static_cast<std::uintmax_t>(fs::file_size(large / "Game" / "ClientZips.txt")));
        met &= report({"check, a 200 MB list of missing game archives", 10, 1024}, korvana(large, {"check"}), 1);
        fs::remove_all(large);
    }

    inChild([&] {
        std::vector<ZipMember> members;
        members.reserve(1000000);
        for (int i = 0; i < 1000000; ++i)
            members.push_back({"DATA/Characters/Skin" + std::to_string(i / 1000) + "/file" + std::to_string(i) + ".dds", "x"});
        writeFileAtomic(work / "大包.zip", zipArchive(members));
    });
    std::printf("(the package: %ju bytes)\n", static_cast<std::uintmax_t>(fs::file_size(work / "大包.zip")));
    for (int round = 0; round < rounds; ++round) {
        const fs::path game = makeGameFolder(work / "package", "Aatrox.zip\r\nYasuo.zip\r\n");
        met &= report({"library add, a package of 1,000,000 entries", 2, 200},
                      korvana(game, {"library", "add", (work / "大包.zip").string()}), 0);
        // Mounted (not measured), so that the scans read it.
        korvana(game, {"library", "mount", "大包.zip"});
        met &= report({"conflicts, that package mounted", 2, 200}, korvana(game, {"conflicts"}), 0);
        met &= report({"check, that package mounted", 2, 200}, korvana(game, {"check"}), 0);
    }
    fs::remove_all(work);
    return met ? 0 : 1;
}
