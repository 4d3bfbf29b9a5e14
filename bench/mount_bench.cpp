// Mounting and extracting against the system's own tools, side by side on one disk:
//   mount_bench [WORK_FOLDER] [ROUNDS]
// 1. a 200 MiB list package mounted by the worker, against `cp` of the same file, and against
//    `cp` followed by `sync` of the copy (the mount flushes its copy before it reports);
// 2. a lobby-like archive of 200 MiB in 3,000 files extracted by the worker, against
//    `unzip -o -q` into an empty copy of the same game folder.
// Each round flushes dirty pages first (not timed) and alternates which side runs first.
#include <minizip/zip.h>
#include <unistd.h>
#include <zlib.h>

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
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        std::cerr << "cannot create " << archive << "\n";
        std::exit(1);
    }
    for (int i = 0; i < kFiles; ++i) {
        const bool text = i % 4 == 0;
        const std::string name = "Air/mod/lp/themes/" + std::string(i % 3 ? "parchment/" : "assets/") + "group" +
                                 std::to_string(i % 60) + "/" + (text ? "layout" : "image") + std::to_string(i) +
                                 (text ? ".xml" : ".png");
        const std::string data = text ? textBytes(rng, kTotal / kFiles) : randomBytes(rng, kTotal / kFiles);
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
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

// One round of each side, alternating which runs first; dirty pages are flushed before each.
void sideBySide(int rounds, const std::function<double(int)>& ours, const std::function<double(int)>& theirs,
                std::vector<double>& oursTimes, std::vector<double>& theirTimes) {
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            ::sync();
            const bool oursNow = (side == 0) == (round % 2 == 0);
            (oursNow ? oursTimes : theirTimes).push_back(oursNow ? ours(round) : theirs(round));
        }
    }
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
    std::vector<double> mountTimes, cpTimes;
    sideBySide(
        rounds,
        [&](int) {
            fs::remove(mounted);
            return seconds([&] { mountCategoryItem(state, notice, downloads); });
        },
        [&](int) {
            fs::remove(copied);
            return seconds([&] { run("cp " + quoted(package) + " " + quoted(copied)); });
        },
        mountTimes, cpTimes);
    // The mount flushes the copy to disk before it reports; cp leaves it in the page cache. The
    // same flush after cp shows what the durability costs.
    std::vector<double> mountAgain, cpSyncTimes;
    sideBySide(
        rounds,
        [&](int) {
            fs::remove(mounted);
            return seconds([&] { mountCategoryItem(state, notice, downloads); });
        },
        [&](int) {
            fs::remove(copied);
            return seconds([&] { run("cp " + quoted(package) + " " + quoted(copied) + " && sync " + quoted(copied)); });
        },
        mountAgain, cpSyncTimes);
    if (notice.last != kMountDoneText || fs::file_size(mounted) != fs::file_size(package)) {
        std::cerr << "the mount did not complete\n";
        return 1;
    }
    report("mount a 200 MiB list package", "cp", mountTimes, cpTimes);
    report("mount a 200 MiB list package", "cp && sync", mountAgain, cpSyncTimes);

    // 2. A lobby-like archive.
    const fs::path archive = work / "lobby.zip";
    makeLobbyArchive(archive);
    const fs::path lobbyPackage = work / "LOL" / "Date" / "khd" / "S3客户端界面.zip";
    fs::create_directories(lobbyPackage.parent_path());
    fs::rename(archive, lobbyPackage);
    state.currentCategory.set("大厅修改");
    state.组合框大厅修改.selectByPrefix("S3客户端界面");
    std::vector<double> extractTimes, unzipTimes;
    sideBySide(
        rounds,
        [&](int round) {
            const fs::path root = work / ("korvana-" + std::to_string(round));
            makeGameFolder(root);
            fs::create_directories(root / "Date" / "khd");
            fs::create_symlink(lobbyPackage, root / "Date" / "khd" / "S3客户端界面.zip");
            state.gameFolderEdit.set(root.string());
            const double t = seconds([&] { mountCategoryItem(state, notice, downloads); });
            if (notice.last != kMountDoneText) std::exit(1);
            fs::remove_all(root);
            return t;
        },
        [&](int round) {
            const fs::path root = work / ("unzip-" + std::to_string(round));
            makeGameFolder(root);
            const double t = seconds([&] { run("unzip -o -q " + quoted(lobbyPackage) + " -d " + quoted(root)); });
            fs::remove_all(root);
            return t;
        },
        extractTimes, unzipTimes);
    report("extract a 200 MiB, 3000-file lobby", "unzip -o -q", extractTimes, unzipTimes);
    fs::remove_all(work);
    return 0;
}
