#include "app/window/window_program.h"

#include <cstdio>
#include <future>

#include "app/window/main_window.h"
#include "platform/desktop/display_scale.h"
#include "platform/desktop/heap_memory.h"
#include "platform/host/x11_window.h"

namespace korvana {
namespace {

// Made ready on the other core while SDL connects to the display: fontconfig reads its
// configuration and caches once per process, for the font list, and the background is decoded.
std::shared_future<ImagePtr> warmUpDrawing() {
    return std::async([] {
               defaultFontFamily();
               return decodeBuiltInBackground();
           })
        .share();
}

}  // namespace

int runWindowProgram(const std::optional<std::string>& gameFolder, const std::optional<std::string>& configFile,
                     bool demo, const std::optional<std::string>& scale, const std::vector<std::string>& files) {
    keepLargeBlocksApart();
    std::shared_future<ImagePtr> background;
    std::string error;
    std::unique_ptr<Host> host;
    {
        const VideoStartEnvironment videoStart;  // before another thread reads the environment
        background = warmUpDrawing();
        host = createSdlHost(error);
        background.wait();  // no thread reads the environment when it changes back
    }
    if (!host) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const ScaleChoice choice = chooseScale(sessionScaleSources(scale, host->outputScale(), x11Resource));
    if (!choice.error.empty()) {
        std::fprintf(stderr, "%s\n", choice.error.c_str());
        return 2;
    }
    host->setScale(choice.scale);
    setCurrentHost(host.get());
    WindowSetupOptions options{.settings = configFile ? SettingsFile(*configFile) : SettingsFile::atDefaultPlace()};
    options.gameFolder = gameFolder;
    options.demo = demo;
    options.findInstallPath = [] { return findGameInWinePrefixes(); };
    options.folders = makeZenityFolderBrowser();
    options.files = makeZenityFileDialog();
    options.filesToAdd = files;
    options.decodedBackground = std::move(background);
    int status = 1;
    {
        MainWindow window(*host, std::move(options));
        if (!window.open()) {
            std::fprintf(stderr, "无法创建窗口\n");
            return 1;
        }
        status = window.run();
    }
    setCurrentHost(nullptr);
    return status;
}

}  // namespace korvana
