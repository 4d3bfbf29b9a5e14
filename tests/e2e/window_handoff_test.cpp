// The command line runs without the drawing libraries and hands a window, or the demo folder, to
// korvana-window, which it finds beside itself (as built) or in ../libexec/korvana (as installed).
#include <gtest/gtest.h>

#include "support/build_paths.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::ProgramRun;
using test::TempDir;

const std::filesystem::path kBuiltProgram = korvana::test::builtProgram();
const std::filesystem::path kBuiltWindowProgram = kBuiltProgram.parent_path() / "korvana-window";

// The shared objects the dynamic loader would load for the program (it lists them and stops).
std::string loadedObjects(const std::filesystem::path& program) {
    return test::runProgram(program, {}, {"LD_TRACE_LOADED_OBJECTS=1"}).out;
}

TEST(WindowHandoff, TheCommandLineLoadsNoDrawingLibrary) {
    const std::string commandLine = loadedObjects(kBuiltProgram);
    const std::string window = loadedObjects(kBuiltWindowProgram);
    ASSERT_NE(commandLine.find("libstdc++"), std::string::npos) << commandLine;  // the check can see them
    for (const char* library : {"libSDL2", "libcairo", "libpango", "libX11", "libfontconfig", "libharfbuzz"}) {
        EXPECT_EQ(commandLine.find(library), std::string::npos) << library;
        EXPECT_NE(window.find(library), std::string::npos) << library;  // the check can see them
    }
}

// libcurl, OpenSSL and the thirty libraries behind them stay in the network helper; libarchive
// and its XML and character set libraries come with the first archive either program reads.
TEST(WindowHandoff, NeitherProgramLoadsTheNetworkOrArchiveLibrariesAtStart) {
    for (const auto& program : {kBuiltProgram, kBuiltWindowProgram}) {
        const std::string objects = loadedObjects(program);
        ASSERT_NE(objects.find("libstdc++"), std::string::npos) << objects;  // the check can see them
        for (const char* library : {"libcurl", "libgnutls", "libcrypto", "libssl", "libarchive", "libxml2", "libicu"})
            EXPECT_EQ(objects.find(library), std::string::npos) << program << ": " << library;
    }
}

TEST(WindowHandoff, TheWindowProgramIsFoundWhereItIsBuiltAndInstalled) {
    struct Layout {
        const char* name;
        std::filesystem::path program, windowProgram;  // relative to the folder; no window program when empty
        bool handsOver;
    };
    const Layout layouts[] = {
        {"as built", "korvana", "korvana-window", true},
        {"as installed", "usr/bin/korvana", "usr/libexec/korvana/korvana-window", true},
        {"alone", "usr/bin/korvana", "", false},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        TempDir dir;
        const auto copy = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
            std::filesystem::create_directories((dir.path() / to).parent_path());
            std::filesystem::copy_file(from, dir.path() / to);
        };
        copy(kBuiltProgram, layout.program);
        if (!layout.windowProgram.empty()) copy(kBuiltWindowProgram, layout.windowProgram);
        const std::vector<std::string> environment{"XDG_DATA_HOME=" + (dir / "data").string(),
                                                   "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                                   "WINEPREFIX=" + (dir / "no-prefix").string()};
        const ProgramRun run = test::runProgram(dir.path() / layout.program, {"--demo", "status"}, environment);
        if (layout.handsOver) {
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_NE(run.out.find("来源：--demo"), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_NE(run.err.find("找不到窗口程序 korvana-window"), std::string::npos) << run.err;
            EXPECT_FALSE(std::filesystem::exists(dir / "data" / "korvana" / "demo"));
            // What needs no drawing still runs.
            EXPECT_EQ(test::runProgram(dir.path() / layout.program, {"--version"}).exitStatus, 0);
        }
    }
}

}  // namespace
}  // namespace korvana
