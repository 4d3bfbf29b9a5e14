// Mounting and extracting against the system's own tools, side by side on one disk:
//   mount_bench [WORK_FOLDER] [ROUNDS]
// 1. a 200 MiB list package mounted by the worker, against `cp` of the same file, and against
//    `cp` followed by `sync` of the copy (the mount flushes its copy before it reports);
// 2. a lobby-like archive of 200 MiB in 3,000 files extracted by the worker, against
//    `bsdtar -xf` (libarchive) and `unzip -o -q`, each into an empty copy of the same game folder.
// Every run starts with a flush of dirty pages (not timed); each round starts with the next side.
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

#include "game/catalogue.h"
#include "game/mount_worker.h"
#include "platform/zip_write.h"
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
    void requestPackageDownload(WindowState&) override { std::cerr << "unexpected download request\n"; }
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

// 3,000 files in nested folders, 200 MiB in all: mostly pictures (incompressible) and some
// text, stored the way packing tools do (deflate, pictures included).
void makeLobbyArchive(const fs::path& archive) {
    std::mt19937_64 rng(20261213);
    constexpr int kFiles = 3000;
    constexpr std::size_t kTotal = 200 * kMiB;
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

}  // namespace

int main(int argc, char** argv) {
    const fs::path work = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::current_path() / "mount-bench-work");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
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
        return seconds([&] { mountCategoryItem(state, notice, downloads); });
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

    // 2. A lobby-like archive.
    const fs::path archive = work / "lobby.zip";
    makeLobbyArchive(archive);
    const fs::path lobbyPackage = work / "LOL" / "Date" / "khd" / "S3客户端界面.zip";
    fs::create_directories(lobbyPackage.parent_path());
    fs::rename(archive, lobbyPackage);
    state.currentCategory.set("大厅修改");
    state.组合框大厅修改.selectByPrefix("S3客户端界面");
    const auto extractOnce = [&](int round) {
        const fs::path root = work / ("korvana-" + std::to_string(round));
        makeGameFolder(root);
        fs::create_directories(root / "Date" / "khd");
        // A link leaving the game folder would be refused; a hard link is the same file inside it.
        fs::create_hard_link(lobbyPackage, root / "Date" / "khd" / "S3客户端界面.zip");
        state.gameFolderEdit.set(root.string());
        const double t = seconds([&] { mountCategoryItem(state, notice, downloads); });
        if (notice.last != kMountDoneText) {
            std::cerr << "the extraction did not complete: " << notice.last << "\n";
            std::exit(1);
        }
        fs::remove_all(root);
        return t;
    };
    // A tool run as: command PACKAGE into GAME_FOLDER.
    const auto toolOnce = [&](const std::string& tool, const std::string& command, const std::string& into) {
        return [&, tool, command, into](int round) {
            const fs::path root = work / (tool + "-" + std::to_string(round));
            makeGameFolder(root);
            const std::string line = command + " " + quoted(lobbyPackage) + " " + into + " " + quoted(root);
            const double t = seconds([&] { run(line); });
            fs::remove_all(root);
            return t;
        };
    };
    const auto extraction = sideBySide(
        rounds, {extractOnce, toolOnce("bsdtar", "bsdtar -xf", "-C"), toolOnce("unzip", "unzip -o -q", "-d")});
    report("extract a 200 MiB, 3000-file lobby", "bsdtar -xf", extraction[0], extraction[1]);
    report("extract a 200 MiB, 3000-file lobby", "unzip -o -q", extraction[0], extraction[2]);
    fs::remove_all(work);
    return 0;
}
