#include "app/window/window_program.h"

#include <cstdio>

#include "app/window/main_window.h"
#include "platform/desktop/display_scale.h"
#include "platform/host/x11_window.h"

namespace korvana {

int runWindowProgram(const std::optional<std::string>& gameFolder, const std::optional<std::string>& configFile,
                     bool demo, const std::optional<std::string>& scale, const std::vector<std::string>& files) {
    std::string error;
    std::unique_ptr<Host> host = createSdlHost(error);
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
