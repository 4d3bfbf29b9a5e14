// Texts from outside (files of the game folder, typed arguments, the folder's own path) reach the
// terminal with every control character escaped: the program's output is checked byte by byte.
#include <gtest/gtest.h>

#include "platform/text/codepage.h"
#include "platform/text/text.h"
#include "support/game_fixture.h"
#include "support/run_program.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

using test::writeBytes;

// The first thing in output that a terminal would obey rather than show, described; empty when
// there is none. Line feeds end the program's own lines.
std::string obeyedIn(const std::string& output) {
    if (!isValidUtf8(output)) return "bytes that are not UTF-8";
    for (std::size_t i = 0; i < output.size(); ++i) {
        const auto byte = static_cast<unsigned char>(output[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7f) return "control byte " + std::to_string(byte) + " at " + std::to_string(i);
        if (byte == 0xc2 && i + 1 < output.size() && static_cast<unsigned char>(output[i + 1]) < 0xa0)
            return "C1 character at " + std::to_string(i);
    }
    return {};
}

// A line of output that starts as a notice of the program's own would.
bool printsForgedLine(const std::string& output) {
    return output.starts_with("[错误] 伪造") || output.find("\n[错误] 伪造") != std::string::npos;
}

constexpr const char* kForged = "\n[错误] 伪造";

class CliTerminalText : public ::testing::Test {
protected:
    test::ProgramRun korvana(std::vector<std::string> arguments, const std::filesystem::path& folder) {
        arguments.insert(arguments.begin(), {"--config", (game.temp() / "config.ini").string(), "--game", folder.string()});
        return test::runKorvana(arguments, {"WINEPREFIX=" + (game.temp() / "no-prefix").string(),
                                            "HOME=" + game.temp().path().string(),
                                            "XDG_STATE_HOME=" + (game.temp() / "state").string()});
    }
    test::GameFolderFixture game{"Aatrox.zip\r\nKorvana\\a\x1b[2Jb.zip\r\nKorvana\\c\xc2\x9b" "2Jd.zip\r\n"
                                 "Korvana\\e\x9b" "f\rg\th.zip\r\n"};
};

TEST_F(CliTerminalText, EveryTextFromOutsideIsShownEscaped) {
    writeBytes(game / "into.ini",
               utf8ToGbkStrict("[挂载]\r\n界面UI=1\x1b]0;标题\x07\r\n[美化包]\r\n当前版本号=\x1b[2J1.0\r\n").value());
    // The game folder itself at a path that holds an escape sequence and a line break.
    const auto odd = game.temp() / ("g\x1b]0;t\x07\xc2\x9b" "2J" + std::string(kForged));
    std::filesystem::create_directories(odd / "TCLS");
    std::filesystem::create_directories(odd / "Game");
    writeBytes(odd / "TCLS" / "Client.exe", "MZ");
    writeBytes(odd / "Game" / "ClientZips.txt", "Aatrox.zip\r\n");
    // A package whose entry names hold an escape sequence and a line break.
    test::writeZip(game / "Date" / "zrbk" / "白银变王者.zip",
                   {{"ui/a\x1b[31m" + std::string(kForged) + ".png", "png"}, {"ui/b\xc2\x9b" "2J.png", "png"}});

    struct Case {
        std::vector<std::string> arguments;
        std::filesystem::path folder;
        std::vector<std::string> shown;  // in standard output and error, as escaped text
    };
    const std::string typed = "n\x1b]0;t\x07\xc2\x9b" + std::string(kForged);
    const Case cases[] = {
        {{"status"}, game.root(),
         {"[挂载] 界面UI = 1\\x1b]0;标题\\x07", "[美化包] 当前版本号 = \\x1b[2J1.0", "  Korvana\\a\\x1b[2Jb.zip",
          "  Korvana\\c\\xc2\\x9b2Jd.zip", "  Korvana\\e\\x9bf\\x0dg\\x09h.zip"}},
        {{"status"}, odd, {"游戏路径：" + odd.parent_path().string() + "/g\\x1b]0;t\\x07\\xc2\\x9b2J\\x0a[错误] 伪造（来源：--game）"}},
        {{"library", "mount", typed}, game.root(), {"列表中没有“n\\x1b]0;t\\x07\\xc2\\x9b\\x0a[错误] 伪造”"}},
        {{typed}, game.root(), {"未知命令：n\\x1b]0;t\\x07\\xc2\\x9b\\x0a[错误] 伪造"}},
        {{"status", "--\x1b[2J"}, game.root(), {"未知选项：--\\x1b[2J"}},
        {{"mount", "载入边框", typed}, game.root(), {"中没有“n\\x1b]0;t\\x07\\xc2\\x9b\\x0a[错误] 伪造”"}},
        {{"show", "载入边框", "白银变王者"}, game.root(), {"ui/a\\x1b[31m\\x0a[错误] 伪造.png", "ui/b\\xc2\\x9b2J.png"}},
    };
    for (const Case& c : cases) {
        const auto run = korvana(c.arguments, c.folder);
        const std::string output = run.out + run.err;
        const std::string& command = c.arguments.front();
        EXPECT_EQ(obeyedIn(run.out), "") << command << "\n" << run.out;
        EXPECT_EQ(obeyedIn(run.err), "") << command << "\n" << run.err;
        EXPECT_FALSE(printsForgedLine(output)) << command << "\n" << output;
        for (const std::string& text : c.shown) EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
    }
}

}  // namespace
}  // namespace korvana
