// Mounting and extracting against the system's own tools, side by side on one disk:
//   mount_bench [WORK_FOLDER] [ROUNDS]
// 1. a 200 MiB list package mounted by the worker, against `cp` of the same file, and against
//    `cp` followed by `sync` of the copy (the mount flushes its copy before it reports);
// 2. a lobby-like archive of 200 MiB in 3,000 files unpacked by the korvana program (`mount
//    大厅修改`), against `bsdtar -xf` and `unzip -o -q`: into an empty copy of a game folder; over
//    files of the same names and sizes but other bytes (against `bsdtar --safe-writes -xf`, which
//    replaces each file whole as korvana does); and over the package's own files (a remount);
//    wall time, CPU time (user + system) and peak resident memory of each process;
// 3. an archive of 66,000 small files, into an empty folder, against `unzip -o -q`.
// Every run starts with a flush of dirty pages (not timed); each round starts with the next side.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>

#include "game/catalogue.h"
#include "game/category_mount.h"
#include "platform/archive/zip_write.h"
#include "state/download_request.h"
#include "state/notice.h"

namespace fs = std::filesystem;
using namespace korvana;

namespace {

constexpr std::size_t kMiB = 1 << 20;

class QuietNotice : public Notice {
public:
    int showNotice(const std::string& text, NoticeIcon icon, NoticeButtons,
                   const std::optional<std::string>&) override {
        if (icon == NoticeIcon::Error || icon == NoticeIcon::Warning) std::cerr << "notice: " << text << "\n";
        last = text;
        return kResultNo;
    }
    std::string last;
};

class NoDownloads : public DownloadRequester {
public:
    void requestPackageDownload(WindowState&, const GameOperation&) override { std::cerr << "unexpected download request\n"; }
};

std::string randomBytes(std::mt19937_64& rng, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t v = rng();
        std::memcpy(bytes.data() + i, &v, 8);
    }
    return bytes;
}

// Text-like bytes that deflate about 4:1, as the lobby's scripts and layouts do.
std::string textBytes(std::mt19937_64& rng, std::size_t size) {
    static const char* words[] = {"<frame ", "width=\"", "height=\"", "</frame>\n", "theme", "parchment",
                                  "asset",   "0123",     "landing",   "player",     " ",     "\t"};
    std::string text;
    text.reserve(size + 16);
    while (text.size() < size) text += words[rng() % std::size(words)];
    text.resize(size);
    return text;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void makeGameFolder(const fs::path& root) {
    writeFile(root / "TCLS" / "Client.exe", "MZ");
    writeFile(root / "Game" / "ClientZips.txt", "Aatrox.zip\r\nYasuo.zip\r\n");
}

// Files in nested folders, total bytes in all: mostly pictures (incompressible) and some text,
// stored the way packing tools do (deflate, pictures included). seed picks the bytes.
void makeLobbyArchive(const fs::path& archive, std::uint64_t seed, int kFiles = 3000,
                      std::size_t kTotal = 200 * kMiB) {
    std::mt19937_64 rng(seed);
    std::vector<ZipMember> members;
    for (int i = 0; i < kFiles; ++i) {
        const bool text = i % 4 == 0;
        const std::string name = "Air/mod/lp/themes/" + std::string(i % 3 ? "parchment/" : "assets/") + "group" +
                                 std::to_string(i % 60) + "/" + (text ? "layout" : "image") + std::to_string(i) +
                                 (text ? ".xml" : ".png");
        members.push_back({name, text ? textBytes(rng, kTotal / kFiles) : randomBytes(rng, kTotal / kFiles), true});
    }
    const std::string bytes = zipArchive(members);
    if (bytes.empty()) {
        std::cerr << "cannot build " << archive << "\n";
        std::exit(1);
    }
    writeFile(archive, bytes);
}

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::cerr << "failed: " << command << "\n";
        std::exit(1);
    }
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* what, const char* tool, const std::vector<double>& ours, const std::vector<double>& theirs) {
    const double a = median(ours);
    const double b = median(theirs);
    std::printf("%-34s korvana %.3f s   %-12s %.3f s   ratio %.2f\n", what, a, tool, b, a / b);
    std::fflush(stdout);
}

// Runs every side once per round, each round starting with the next side so that none always
// runs first; dirty pages are flushed before each run. The times of each side, in order.
std::vector<std::vector<double>> sideBySide(int rounds, const std::vector<std::function<double(int)>>& sides) {
    std::vector<std::vector<double>> times(sides.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const std::size_t side = (static_cast<std::size_t>(round) + i) % sides.size();
            ::sync();
            times[side].push_back(sides[side](round));
        }
    }
    return times;
}

// A program's run: wall time, CPU time of the process and its children, peak resident memory.
struct Measured {
    double wall = 0;
    double cpu = 0;
    double peakMiB = 0;
};

// The peak memory is read by /usr/bin/time: a process started from this one would count this
// one's own high-water mark (the archives built in memory) as its own.
Measured measure(const std::vector<std::string>& command) {
    const std::string peakFile = "/tmp/korvana-bench-peak-" + std::to_string(::getpid());
    std::vector<std::string> words = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Measured m;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::cerr << "cannot start " << command[0] << "\n";
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "failed: " << command[0] << " ... " << command.back() << "\n";
        std::exit(1);
    }
    const auto secondsOf = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    m.cpu = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    std::ifstream peak(peakFile);
    long kilobytes = 0;
    peak >> kilobytes;
    m.peakMiB = static_cast<double>(kilobytes) / 1024.0;
    return m;
}

std::vector<std::vector<Measured>> sideByMeasure(int rounds, const std::vector<std::function<Measured(int)>>& sides) {
    std::vector<std::vector<Measured>> results(sides.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const std::size_t side = (static_cast<std::size_t>(round) + i) % sides.size();
            results[side].push_back(sides[side](round));
        }
    return results;
}

void reportMeasured(const char* what, const char* tool, const std::vector<Measured>& ours,
                    const std::vector<Measured>& theirs) {
    const auto med = [](const std::vector<Measured>& runs, double Measured::*field) {
        std::vector<double> values;
        for (const Measured& m : runs) values.push_back(m.*field);
        return median(values);
    };
    // The two sides of a round ran back to back: the median of the rounds' own ratios is steadier
    // than the ratio of the medians when other work on the machine comes and goes.
    const auto pairedRatio = [&](double Measured::*field) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
            ratios.push_back(ours[i].*field / theirs[i].*field);
        return median(ratios);
    };
    const double wall = med(ours, &Measured::wall), theirWall = med(theirs, &Measured::wall);
    const double cpu = med(ours, &Measured::cpu), theirCpu = med(theirs, &Measured::cpu);
    const double peak = med(ours, &Measured::peakMiB), theirPeak = med(theirs, &Measured::peakMiB);
    std::printf("%-42s korvana %.3f s / cpu %.3f s / %.1f MiB   %-20s %.3f s / cpu %.3f s / %.1f MiB   "
                "ratio wall %.2f cpu %.2f memory %.2f   paired wall %.2f cpu %.2f\n",
                what, wall, cpu, peak, tool, theirWall, theirCpu, theirPeak, wall / theirWall, cpu / theirCpu,
                peak / theirPeak, pairedRatio(&Measured::wall), pairedRatio(&Measured::cpu));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path work = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::current_path() / "mount-bench-work");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string korvana = KORVANA_BINARY;
    fs::remove_all(work);
    const fs::path game = work / "LOL";
    makeGameFolder(game);

    WindowState state;
    fillCatalogueLists(state);
    state.gameFolderEdit.set(game.string());
    QuietNotice notice;
    NoDownloads downloads;

    // 1. A 200 MiB list package.
    std::mt19937_64 rng(7);
    const fs::path package = game / "Date" / "bg" / "载入佐助.zip";
    writeFile(package, randomBytes(rng, 200 * kMiB));
    state.currentCategory.set("载入背景");
    state.组合框载入背景.selectByPrefix("载入佐助");
    const fs::path mounted = game / "Game" / "Korvana" / "bg.zip";
    const fs::path copied = work / "cp-target.zip";
    const auto mountOnce = [&](int) {
        fs::remove(mounted);
        return seconds([&] { mountCategoryItem(state, GameOperation(game.string()), notice, downloads); });
    };
    const auto copyOnce = [&](const std::string& after) {
        return [&, after](int) {
            fs::remove(copied);
            return seconds([&] { run("cp " + quoted(package) + " " + quoted(copied) + after); });
        };
    };
    const auto plainCopy = sideBySide(rounds, {mountOnce, copyOnce("")});
    // The mount flushes the copy to disk before it reports; cp leaves it in the page cache. The
    // same flush after cp is the durable copy to compare with.
    const auto durableCopy = sideBySide(rounds, {mountOnce, copyOnce(" && sync " + quoted(copied))});
    if (notice.last != kMountDoneText || fs::file_size(mounted) != fs::file_size(package)) {
        std::cerr << "the mount did not complete\n";
        return 1;
    }
    report("mount a 200 MiB list package", "cp", plainCopy[0], plainCopy[1]);
    report("mount a 200 MiB list package", "cp && sync", durableCopy[0], durableCopy[1]);

    // 2. A lobby-like archive, unpacked by the program itself.
    const fs::path lobbyPackage = work / "lobby.zip";
    makeLobbyArchive(lobbyPackage, 20261213);
    const fs::path otherBytes = work / "other-bytes.zip";
    makeLobbyArchive(otherBytes, 4242);
    // Into root, which holds what prepare put there; korvana takes the package from its store.
    const auto extraction = [&](const std::string& tool, const fs::path& package,
                                const std::function<void(const fs::path&)>& prepare) {
        return [&, tool, package, prepare](int round) {
            const fs::path root = work / (tool + "-" + std::to_string(round));
            makeGameFolder(root);
            prepare(root);
            std::vector<std::string> command;
            if (tool == "korvana") {
                fs::create_directories(root / "Date" / "khd");
                fs::create_hard_link(package, root / "Date" / "khd" / "S3客户端界面.zip");
                command = {korvana, "--config", (work / "config.ini").string(), "--game", root.string(), "mount",
                           "大厅修改", "S3客户端界面"};
            } else if (tool == "unzip") {
                command = {"unzip", "-o", "-q", package.string(), "-d", root.string()};
            } else {
                command = {"bsdtar", "-xf", package.string(), "-C", root.string()};
                if (tool == "bsdtar-safe") command.insert(command.begin() + 1, "--safe-writes");
            }
            ::sync();
            const Measured m = measure(command);
            fs::remove_all(root);
            return m;
        };
    };
    const auto nothing = [](const fs::path&) {};
    const auto unpacked = [&](const fs::path& package) {
        return [&, package](const fs::path& root) { run("bsdtar -xf " + quoted(package) + " -C " + quoted(root)); };
    };
    const auto empty = sideByMeasure(rounds, {extraction("korvana", lobbyPackage, nothing),
                                              extraction("bsdtar", lobbyPackage, nothing),
                                              extraction("unzip", lobbyPackage, nothing)});
    reportMeasured("3000 files / 200 MiB into an empty folder", "bsdtar -xf", empty[0], empty[1]);
    reportMeasured("3000 files / 200 MiB into an empty folder", "unzip -o -q", empty[0], empty[2]);
    const auto over = sideByMeasure(rounds, {extraction("korvana", lobbyPackage, unpacked(otherBytes)),
                                             extraction("bsdtar-safe", lobbyPackage, unpacked(otherBytes))});
    reportMeasured("over files of other bytes", "bsdtar --safe-writes", over[0], over[1]);
    const auto again = sideByMeasure(rounds, {extraction("korvana", lobbyPackage, unpacked(lobbyPackage)),
                                              extraction("bsdtar-safe", lobbyPackage, unpacked(lobbyPackage))});
    reportMeasured("over its own files (a remount)", "bsdtar --safe-writes", again[0], again[1]);
    const auto baseline = measure({korvana, "--version"});
    std::printf("korvana --version alone: peak memory %.1f MiB\n", baseline.peakMiB);

    // 3. Many small files.
    const fs::path small = work / "small.zip";
    makeLobbyArchive(small, 66, 66000, 66000 * 600);
    const auto many = sideByMeasure(rounds, {extraction("korvana", small, nothing), extraction("unzip", small, nothing),
                                             extraction("bsdtar", small, nothing)});
    reportMeasured("66,000 files of 600 bytes", "unzip -o -q", many[0], many[1]);
    reportMeasured("66,000 files of 600 bytes", "bsdtar -xf", many[0], many[2]);
    fs::remove_all(work);
    return 0;
}
