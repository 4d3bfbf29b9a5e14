// The main window, every server address pointing at a closed port.
//   window_bench [--scale N] GAME_FOLDER   on the memory host: the medians of start-up up to the
//                                          first composed frame and of a tab click up to its frame
// (The start on a real display is timed from outside: first_frame_probe.)
// --scale draws the window N times as large (1 when not given).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/net_settings.h"
#include "app/window/main_window.h"
#include "platform/desktop/display_scale.h"
#include "platform/host/memory_host.h"
#include "platform/text/ini.h"

using namespace korvana;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class QuietNotice : public Notice {
public:
    int showNotice(const std::string&, NoticeIcon, NoticeButtons, const std::optional<std::string>&) override {
        return kResultNo;
    }
};

std::filesystem::path closedPortSettings() {
    const std::filesystem::path settings = std::filesystem::temp_directory_path() / "korvana_window_bench.ini";
    for (const char* key : {"更新公告", "下载开关", "战绩查询", "周免英雄"})
        iniWrite(settings, kNetworkSection, key, "http://127.0.0.1:1/");
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    double scale = 1;
    if (args.size() >= 2 && args[0] == "--scale") {
        scale = parseScale(args[1]).value_or(0);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 1 || scale == 0) {
        std::fprintf(stderr, "usage: window_bench [--scale N] GAME_FOLDER\n");
        return 2;
    }
    const std::string gameFolder = args[0];
    const std::filesystem::path settings = closedPortSettings();

    auto host = createMemoryHost();
    host->setScale(scale);
    setCurrentHost(host.get());
    QuietNotice notice;
    std::vector<double> starts, clicks;
    for (int run = 0; run < 15; ++run) {
        const auto start = Clock::now();
        WindowSetupOptions options{.settings = SettingsFile(settings)};
        options.gameFolder = gameFolder;
        options.notice = &notice;
        options.showEffect = 0;
        MainWindow window(*host, std::move(options));
        if (!window.open()) return 1;
        host->processPending();
        starts.push_back(msSince(start));
        const int tabs[] = {256, 344, 80, 168};  // tools, settings, home, beautify
        for (int i = 0; i < 20; ++i) {
            const auto click = Clock::now();
            host->click(window.id(), static_cast<int>(80 * scale), static_cast<int>((tabs[i % 4] + 36) * scale));
            host->processPending();
            clicks.push_back(msSince(click));
        }
        window.waitForBackgroundWork();
    }
    std::printf("start-up to the first frame (in process): %.2f ms\n", median(starts));
    std::printf("tab click to its frame:                   %.2f ms\n", median(clicks));
    std::filesystem::remove(settings);
    setCurrentHost(nullptr);
    return 0;
}
