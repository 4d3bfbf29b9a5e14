// --demo through the real program: the demo folder is made in the data folder, a built-in item
// mounts from it and restores again.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::ProgramRun;
using test::readBytes;
using test::TempDir;

class CliDemo : public ::testing::Test {
protected:
    ProgramRun korvana(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--config", (dir / "config.ini").string()});
        return test::runKorvana(arguments, {"XDG_DATA_HOME=" + (dir / "data").string(),
                                            "WINEPREFIX=" + (dir / "no-prefix").string()});
    }
    std::filesystem::path demo() const { return dir / "data" / "korvana" / "demo"; }
    TempDir dir;
};

TEST_F(CliDemo, MountsAndRestoresABuiltInItemOfTheDemoFolder) {
    ProgramRun run = korvana({"--demo", "mount", "载入背景", "载入冰龙"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "[提示：] 挂载完成\n");
    EXPECT_EQ(readBytes(demo() / "Game" / "Korvana" / "bg.zip"), readBytes(demo() / "Date" / "bg" / "载入冰龙.zip"));
    EXPECT_NE(readBytes(demo() / "Game" / "ClientZips.txt").find("Korvana\\bg.zip"), std::string::npos);

    run = korvana({"--demo", "restore", "载入背景"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readBytes(demo() / "Game" / "ClientZips.txt").find("Korvana\\bg.zip"), std::string::npos);
    run = korvana({"--demo", "status"});
    EXPECT_NE(run.out.find("游戏路径：" + demo().string() + "（来源：--demo）"), std::string::npos) << run.out;
    // The demo was used, not saved: config.ini names no game folder.
    EXPECT_EQ(readBytes(dir / "config.ini").find("游戏路径"), std::string::npos);
}

}  // namespace
}  // namespace korvana
