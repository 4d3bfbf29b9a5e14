// The real program in a real X window (Xvfb): clicks at the window's coordinates mount a package.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/game_fixture.h"
#include "support/zip_builder.h"

extern char** environ;

namespace korvana::test {
namespace {

// A child process that is ended when the object goes.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> environment = extraEnvironment;
        for (char** e = environ; *e; ++e) environment.emplace_back(*e);
        std::vector<char*> envp;
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
    }
    ~Child() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
};

bool onPath(const std::string& program) { return std::system(("command -v " + program + " >/dev/null").c_str()) == 0; }

template <class Condition>
bool waitFor(Condition condition, std::chrono::seconds limit = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A display number that no X server uses.
int freeDisplay() {
    for (int n = 90; n < 200; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return n;
    return 0;
}

TEST(WindowEndToEnd, ClicksOnTheRealWindowMountAPackage) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed";
    GameFolderFixture game;
    // The preview marker, so the tile asks nothing, and the first item's package.
    writeBytes(game / "Date" / "zrbk" / "所有人变王者.jpg", "jpg");
    writeZip(game / "Date" / "zrbk" / "所有人变钻石.zip", {{"a.txt", "a"}});

    const int display = freeDisplay();
    ASSERT_NE(display, 0);
    const std::string name = ":" + std::to_string(display);
    Child server({"Xvfb", name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)); }));
    const std::string displayVariable = "DISPLAY=" + name;
    Child program({KORVANA_BINARY, "--game", game.root().string(), "--config", (game.temp() / "config.ini").string()},
                  {displayVariable});
    ASSERT_TRUE(program.started());
    const std::string xdotool = "env " + displayVariable + " xdotool ";
    ASSERT_TRUE(waitFor([&] { return std::system((xdotool + "search --name '^Korvana$' >/dev/null").c_str()) == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the fade-in

    // The window lies at (50, 50); each click is at the middle of its control.
    const auto click = [&](int x, int y) {
        const std::string command = xdotool + "mousemove " + std::to_string(50 + x) + " " + std::to_string(50 + y) +
                                    " click 1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    };
    click(80, 204);   // 美化
    click(518, 101);  // tile 2: 载入边框
    click(80, 292);   // 下一个: the first item
    click(80, 116);   // 挂载
    EXPECT_TRUE(waitFor([&] { return game.resourceList().find("Korvana\\zrbk.zip") != std::string::npos; }))
        << game.resourceList();
    EXPECT_TRUE(std::filesystem::exists(game / "Game" / "Korvana" / "zrbk.zip"));
}

}  // namespace
}  // namespace korvana::test
