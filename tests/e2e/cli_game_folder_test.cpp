// The command-line front end, run as a program on fixture game folders.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/text/codepage.h"
#include "support/game_fixture.h"
#include "support/run_program.h"
#include "support/windows_program.h"
#include "support/wine_prefix_fixture.h"

namespace korvana {
namespace {

using test::GameFolderFixture;
using test::readBytes;
using test::runKorvana;
using test::TempDir;
using test::writeBytes;

// An environment with an empty Wine prefix, so that no real registry is read.
std::vector<std::string> isolated(const TempDir& dir) {
    // HOME is moved too, because the tests below show that prefixes are also looked for under the
    // home folder; one in the real home could otherwise decide the result.
    return {"WINEPREFIX=" + (dir / "no-prefix").string(), "HOME=" + dir.path().string()};
}

TEST(CliGameFolder, UsageSaysWhatRunsWithoutACommand) {
    TempDir dir;
    const auto run = runKorvana({"--help"}, isolated(dir));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("status"), std::string::npos);
    EXPECT_NE(run.out.find("game-folder"), std::string::npos);
    EXPECT_NE(run.out.find("不带命令运行时打开程序窗口。"), std::string::npos);
}

TEST(CliGameFolder, StatusOfAGivenFolder) {
    // One entry outside Korvana\, one that status shows under 界面UI, and one that belongs to no
    // category and is listed by its bare name.
    GameFolderFixture game("Aatrox.zip\r\nKorvana\\kvui.zip\r\nKorvana\\mine.zip\r\n");
    // The ini is stored as GBK while the literals here are UTF-8. value() throws if a character
    // could not be converted, so the test cannot go on with a broken file.
    writeBytes(game / "into.ini", utf8ToGbkStrict("[挂载]\r\n界面UI=1\r\n[检测更新]\r\n是否=0\r\n").value());
    const auto run = runKorvana({"--game", game.root().string(), "--config", (game.temp() / "c.ini").string(), "status"},
                                isolated(game.temp()));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("游戏路径：" + game.root().string() + "（来源：--game）"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("界面UI：Korvana\\kvui.zip"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("载入边框：（未挂载）"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[检测更新] 是否 = 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  Korvana\\mine.zip"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Aatrox"), std::string::npos) << run.out;
}

TEST(CliGameFolder, StatusWithoutAnyFolderFails) {
    TempDir dir;
    const auto run = runKorvana({"--config", (dir / "c.ini").string(), "status"}, isolated(dir));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("[提示：] 未能找到英雄联盟目录，请运行一次游戏后再重试。"), std::string::npos) << run.err;
}

TEST(CliGameFolder, StatusFindsTheFolderInTheWineRegistry) {
    GameFolderFixture game;
    const auto prefix = game.temp() / "prefix";
    std::filesystem::create_directories(prefix / "dosdevices");
    // In a Wine prefix the link dosdevices/d: is drive D:. Pointing it at the temporary folder
    // makes D:\lol the fixture's game folder.
    std::filesystem::create_symlink(game.temp().path(), prefix / "dosdevices" / "d:");
    // Backslashes are escaped twice, once for C++ and once for the registry file: the four before
    // lol become two in the file and one in the value, D:\lol.
    writeBytes(prefix / "system.reg", "[Software\\\\Tencent\\\\LOL] 1\n\"InstallPath\"=\"D:\\\\lol\"\n");
    const auto run = runKorvana({"--config", (game.temp() / "c.ini").string(), "status"},
                                {"WINEPREFIX=" + prefix.string(), "HOME=" + game.temp().path().string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("系统检测你未保存游戏路径配置，已自行获取。"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("游戏路径：" + game.root().string() + "（来源：注册表）"), std::string::npos) << run.out;
}

TEST(CliGameFolder, FindsTheGameInThePrefixesPlayersUse) {
    struct Case {
        const char* prefix;  // below the home
        const char* source;
    };
    // Each row is a place below the home and the label status must show for it. The last row, with
    // null pointers, is a home without a game.
    const Case cases[] = {
        {"Games/lol", "Lutris（lol.yml）"},
        {".local/share/bottles/bottles/LoL", "Bottles（LoL）"},
        {".var/app/com.usebottles.bottles/data/bottles/bottles/LoL", "Bottles Flatpak（LoL）"},
        {".PlayOnLinux/wineprefix/LoL", "PlayOnLinux（LoL）"},
        {".local/share/wineprefixes/lol", "winetricks（lol）"},
        {".local/share/Steam/steamapps/compatdata/2000000/pfx", "Steam Proton（2000000）"},
        {".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx", "Steam Proton（7）"},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        TempDir home;
        // Written for each row, although the prefix it names exists only in the first. In the
        // others it points to nothing and must not keep the search from reaching the real one.
        writeBytes(home / ".config/lutris/games/lol.yml", "game:\n  prefix: ~/Games/lol\nrunner: wine\n");
        const auto game = c.prefix ? test::writeWinePrefixNamingGame(home / c.prefix) : std::filesystem::path();
        // The empty WINEPREFIX hides one set in the environment of the test run, so that the
        // search of the home decides.
        const auto run = runKorvana({"--config", (home / "c.ini").string(), "status"},
                                    {"WINEPREFIX=", "HOME=" + home.path().string()});
        if (!c.prefix) {
            // With no game anywhere the search must end in the error and not in a guessed folder.
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_NE(run.err.find("未能找到英雄联盟目录"), std::string::npos) << run.err;
            continue;
        }
        EXPECT_EQ(run.exitStatus, 0) << c.source << run.err;
        // The expected text spans two lines, so it also pins that the prefix line directly follows
        // the game folder.
        EXPECT_NE(run.out.find("游戏路径：" + game.string() + "（来源：注册表）\nWine 前缀：" + (home / c.prefix).string() +
                               "（" + c.source + "）\n"),
                  std::string::npos)
            << c.source << run.out;
    }
}

TEST(CliGameFolder, TheFirstPrefixHoldingTheGameIsUsedAndTheGameLaunchesInIt) {
    TempDir home;
    const auto lutris = home / ".config/lutris/games";
    // Three places that must be passed over without ending the search: a file that is not valid
    // YAML, a prefix that does not exist, and a registry naming a missing folder.
    writeBytes(lutris / "broken.yml", "game: [prefix:\n");
    writeBytes(lutris / "gone.yml", "game:\n  prefix: ~/Games/gone\n");
    test::writeWinePrefixNamingGame(home / ".wine", false);  // names a folder that is not there
    const auto bottle = home / ".local/share/bottles/bottles/LoL";
    const auto game = test::writeWinePrefixNamingGame(bottle);
    // A second prefix with a game of its own. The Bottles one must win when no folder is given,
    // and this one is used when its folder is named.
    const auto otherPrefix = home / ".PlayOnLinux/wineprefix/LoL";
    const auto otherGame = test::writeWinePrefixNamingGame(otherPrefix);
    // A stand-in for wine that records how it was started.
    writeBytes(home / "bin/wine", "#!/bin/sh\necho \"$WINEPREFIX|$1\" > \"$0.started\"\n");
    std::filesystem::permissions(home / "bin/wine", std::filesystem::perms::owner_all);
    const std::vector<std::string> environment{"WINEPREFIX=", "HOME=" + home.path().string(),
                                               "PATH=" + (home / "bin").string() + ":" + std::getenv("PATH")};
    const auto launched = [&](const std::vector<std::string>& args) {
        // Without this the wait below could end at once on the record of the previous launch.
        std::filesystem::remove(home / "bin/wine.started");
        auto arguments = args;
        arguments.insert(arguments.begin(), {"--config", (home / "c.ini").string()});
        const auto run = runKorvana(arguments, environment);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        for (int i = 0; i < 100 && readBytes(home / "bin/wine.started").find('\n') == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return readBytes(home / "bin/wine.started");
    };

    const auto run = runKorvana({"--config", (home / "c.ini").string(), "status"}, environment);
    EXPECT_NE(run.out.find("游戏路径：" + game.string() + "（来源：注册表）\nWine 前缀：" + bottle.string()),
              std::string::npos)
        << run.out;
    EXPECT_EQ(launched({"launch"}), bottle.string() + "|" + (game / "TCLS/Client.exe").string() + "\n");
    // A folder given by hand runs in the prefix whose registry names it.
    EXPECT_EQ(launched({"--game", otherGame.string(), "launch"}),
              otherPrefix.string() + "|" + (otherGame / "TCLS/Client.exe").string() + "\n");
}

// A Lutris game with its own runner: status names both, launch uses that wine in TCLS\ with
// the prefix and the configuration's environment.
TEST(CliGameFolder, TheGameStartsWithItsLaunchersWineInTcls) {
    TempDir home;
    const auto prefix = home / "Games/lol";
    const auto game = test::writeWinePrefixNamingGame(prefix);
    // The version lutris-7.2 is what leads to the runner: it is the name of the folder below
    // runners/wine in which the next file is put.
    writeBytes(home / "config/lutris/games/lol.yml",
               "game:\n  exe: " + (game / "TCLS/Client.exe").string() + "\n  prefix: ~/Games/lol\nsystem:\n  env:\n"
               "    DXVK_HUD: '1'\nwine:\n  version: lutris-7.2\n");
    const auto runner = home / "data/lutris/runners/wine/lutris-7.2/bin/wine";
    test::writeFakeWine(runner, "exit 0", {"WINEPREFIX", "DXVK_HUD"});
    test::writeFakeWine(home / "bin/wine");  // the system's, not to be used
    // config and data are not the default .config and .local/share, so the test fails if the XDG
    // variables are not followed.
    const std::vector<std::string> environment{"WINEPREFIX=", "HOME=" + home.path().string(),
                                               "XDG_CONFIG_HOME=" + (home / "config").string(),
                                               "XDG_DATA_HOME=" + (home / "data").string(),
                                               "PATH=" + (home / "bin").string() + ":/usr/bin:/bin"};
    auto run = runKorvana({"--config", (home / "c.ini").string(), "status"}, environment);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("Wine 前缀：" + prefix.string() + "（Lutris（lol.yml））\nWine：" + runner.string() +
                           "（Lutris 的运行器 lutris-7.2）\n"),
              std::string::npos)
        << run.out;
    run = runKorvana({"--config", (home / "c.ini").string(), "launch"}, environment);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The log shows the full path as argument, TCLS as working folder, and the quoted '1' of the
    // YAML arriving as a plain 1.
    EXPECT_EQ(test::fakeWineLog(runner), "args:" + (game / "TCLS/Client.exe").string() + "\ncwd:" + (game / "TCLS").string() +
                                             "\nWINEPREFIX:" + prefix.string() + "\nDXVK_HUD:1\n");
    EXPECT_FALSE(std::filesystem::exists(home / "bin/wine.log"));
}

// Without a wine, or with one that cannot run the 32-bit launcher, launch fails with the reason.
TEST(CliGameFolder, ALaunchThatDidNotHappenIsAFailure) {
    struct Case {
        const char* wine;  // the stand-in's body; nullptr: none
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {nullptr, {"启动游戏失败：没有找到 wine：PATH 中没有 wine 程序。请安装 wine：sudo apt-get install wine"}},
        {"echo 'it looks like wine32 is missing, you should install it.'\nexit 0",
         {"启动游戏失败：wine 无法运行 Client.exe：it looks like wine32 is missing", "apt-get install wine32:i386"}},
    };
    for (const Case& c : cases) {
        TempDir home;
        const auto game = test::writeWinePrefixNamingGame(home / ".wine");
        if (c.wine) test::writeFakeWine(home / "bin/wine", c.wine);
        std::filesystem::create_directories(home / "bin");
        // PATH holds this folder alone, so an installed wine cannot make the first case succeed.
        const auto run = runKorvana({"--config", (home / "c.ini").string(), "launch"},
                                    {"WINEPREFIX=", "HOME=" + home.path().string(), "PATH=" + (home / "bin").string()});
        EXPECT_EQ(run.exitStatus, 1) << run.out;
        for (const std::string& words : c.said) EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
        // The failure must not be accompanied by the message that the game was started.
        EXPECT_EQ(run.out.find("已启动"), std::string::npos) << run.out;
    }
}

TEST(CliGameFolder, ChoosingAndSavingAFolder) {
    GameFolderFixture game;
    const auto config = game.temp() / "c.ini";
    auto run = runKorvana({"--config", config.string(), "game-folder", game.root().string(), "--save"},
                          isolated(game.temp()));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Compares the whole file, which pins the GBK encoding, the CRLF line ends, and the order of
    // the keys.
    EXPECT_EQ(readBytes(config), utf8ToGbkStrict("[配置]\r\n游戏路径=" + game.root().string() +
                                                 "\r\n是否保存有路径=1\r\n是否保存路径=1\r\n")
                                     .value());
    // No --game here: the folder can only come from the file just saved.
    run = runKorvana({"--config", config.string(), "status"}, isolated(game.temp()));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("（来源：保存的设置）"), std::string::npos) << run.out;

    // A folder that is refused must not replace the saved one, so the old path is looked for in
    // the file afterwards.
    run = runKorvana({"--config", config.string(), "game-folder", (game.temp() / "elsewhere").string()},
                     isolated(game.temp()));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("路径错误，不能识别！"), std::string::npos) << run.err;
    EXPECT_NE(readBytes(config).find(game.root().string()), std::string::npos);  // untouched
}

TEST(CliGameFolder, BadCommandLines) {
    TempDir dir;
    // An unknown command, a missing argument, an unknown option, and an option without its value:
    // each is a usage error with status 2 and some text on standard error.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"nonsense"}, {"game-folder"}, {"status", "--bogus"}, {"--game"}}) {
        const auto run = runKorvana(args, isolated(dir));
        EXPECT_EQ(run.exitStatus, 2) << args[0];
        EXPECT_FALSE(run.err.empty()) << args[0];
    }
}

}  // namespace
}  // namespace korvana
