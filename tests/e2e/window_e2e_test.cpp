// The real program in a real X window (Xvfb), alone and under a window manager (openbox), as a
// player meets it: clicks, keys, minimise and restore, notices, pictures from a server, a drop.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/desktop_session.h"
#include "e2e/map_request_sink.h"
#include "support/build_paths.h"
#include "support/game_fixture.h"
#include "support/python_zip.h"
#include "support/run_program.h"
#include "support/text_sharpness.h"
#include "support/windows_program.h"
#include "support/zip_builder.h"

namespace korvana::test {
namespace {

// The window opens at (50, 50) (times the scale); points below are the window's own layout
// coordinates, which a scaled window shows at scale × on the screen.
constexpr int kLeft = 50, kTop = 50;
constexpr int kMinimiseX = 741, kContactX = 657, kCaptionY = 16;  // caption buttons 16 and 128

bool toolsPresent(bool windowManager) {
    for (const char* tool : {"Xvfb", "xdotool", "xprop", "import", "convert", "compare"})
        if (!onPath(tool)) return false;
    return !windowManager || onPath("openbox");
}

struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The program's window on a desktop, with its own game folder, settings and data folders.
class WindowOnDesktop {
public:
    explicit WindowOnDesktop(bool windowManager, int scale = 1)
        : desktop_(windowManager, scale == 1 ? "1280x800" : "2000x1300"), scale_(scale) {}

    // Starts the program on the fixture game folder, or on the demo folder, and waits for its window.
    // A start whose window does not show is described (the program's threads, its windows) and
    // made once more: the sanitizer stage on a loaded two-core machine has missed a window now and
    // then, and the description says where.
    bool start(bool demo = false, std::vector<std::string> environment = {}) {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (!launch(demo, environment)) return false;
            if (waitFor([&] { return !desktop_.windows("^Korvana$", true).empty(); }, std::chrono::seconds(30))) {
                window_ = desktop_.windows("^Korvana$", true).front();
                std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the fade-in
                return true;
            }
            describeMissingWindow(attempt);
        }
        return false;
    }
    bool launch(bool demo = false, std::vector<std::string> environment = {}) {
        if (!desktop_.ready()) return false;
        std::vector<std::string> args = {korvana::test::builtProgram(), "--config", settingsPath().string()};
        if (demo) args.emplace_back("--demo");
        else args.insert(args.end(), {"--game", game_.root().string()});
        if (scale_ != 1) args.insert(args.end(), {"--scale", std::to_string(scale_)});
        args.insert(args.end(), files.begin(), files.end());
        environment.push_back(desktop_.displayVariable());
        environment.push_back("XDG_DATA_HOME=" + (game_.temp() / "data").string());
        environment.push_back("XDG_CONFIG_HOME=" + (game_.temp() / "config").string());
        program_.reset();  // one that did not show its window ends before the next starts
        program_ = std::make_unique<ChildProcess>(args, environment);
        return program_->started();
    }
    ChildProcess& program() { return *program_; }
    std::vector<std::string> files;  // given after the options, as a file manager gives them

    const DesktopSession& desktop() const { return desktop_; }
    const std::string& window() const { return window_; }
    const GameFolderFixture& game() const { return game_; }
    std::filesystem::path settingsPath() const { return game_.temp() / "config.ini"; }
    std::filesystem::path file(std::string_view name) const { return game_.temp() / name; }
    void click(int x, int y, int waitMs = 400) const {
        desktop_.click(scale_ * (kLeft + x), scale_ * (kTop + y), waitMs);
    }
    // The window's place and size on the screen.
    ScreenRect windowRect() const { return geometryOf(window_); }
    // The message boxes standing now ("提示：" is their default title).
    size_t boxCount(const std::string& title = "^提示：$") const { return desktop_.windows(title, true).size(); }
    ScreenRect boxRect(size_t index = 0, const std::string& title = "^提示：$") const {
        const auto boxes = desktop_.windows(title, true);
        return index < boxes.size() ? geometryOf(boxes[index]) : ScreenRect{};
    }
    ScreenRect geometryOf(const std::string& window) const {
        ScreenRect rect;
        const auto shell = desktop_.run("xdotool getwindowgeometry --shell " + window);
        if (!shell) return rect;
        std::istringstream lines(*shell);
        for (std::string line; std::getline(lines, line);) {
            const auto value = [&](const char* key) { return std::atoi(line.c_str() + std::string(key).size()); };
            if (line.rfind("X=", 0) == 0) rect.x = value("X=");
            if (line.rfind("Y=", 0) == 0) rect.y = value("Y=");
            if (line.rfind("WIDTH=", 0) == 0) rect.w = value("WIDTH=");
            if (line.rfind("HEIGHT=", 0) == 0) rect.h = value("HEIGHT=");
        }
        return rect;
    }
    // Clicks a box's right-most button.
    void clickBoxButton(size_t index = 0) const {
        const ScreenRect box = boxRect(index);
        desktop_.click(box.x + box.w - 85 + 35, box.y + box.h - 36 + 12);
    }

private:
    void describeMissingWindow(int attempt) {
        const bool answers = desktop_.run("xdpyinfo >/dev/null").has_value();
        std::fprintf(stderr, "start %d: no window after 30 s; the X server %s, the window manager %s, the program %s\n",
                     attempt, answers ? "answers" : "does not answer",
                     desktop_.managerRunning() ? "runs" : "does not run", program_->running() ? "runs" : "has ended");
        const auto windows = desktop_.run(
            "for w in $(xdotool search --name '^Korvana$'); do xwininfo -id $w | grep -E 'Map State|geometry';"
            " xprop -id $w WM_STATE; done; xprop -root _NET_CLIENT_LIST; true");
        std::fprintf(stderr, "windows named Korvana:\n%s\n", windows ? windows->c_str() : "(none: xdotool failed)");
        program_->describeThreads();
    }

    GameFolderFixture game_;
    DesktopSession desktop_;
    std::unique_ptr<ChildProcess> program_;
    std::string window_;
    int scale_;
};

// Settings written as the platform writes them: GBK text with CRLF line ends.
void writeSettings(const std::filesystem::path& file, const std::string& section,
                   const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string text = "[" + section + "]\r\n";
    for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
    const std::filesystem::path utf8 = file.string() + ".utf8";
    writeBytes(utf8, text);
    ASSERT_EQ(std::system(("iconv -f UTF-8 -t GBK '" + utf8.string() + "' > '" + file.string() + "'").c_str()), 0);
}

// A small web server on 127.0.0.1 serving a folder, each answer after the given delay.
class SlowServer {
public:
    SlowServer(const std::filesystem::path& root, double delaySeconds) {
        const std::filesystem::path script = root / "server.py", portFile = root / "port";
        writeBytes(script, R"(import http.server, socketserver, sys, time, os
root, delay, port_file = sys.argv[1], float(sys.argv[2]), sys.argv[3]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        time.sleep(delay)
        try:
            body, code = open(os.path.join(root, self.path.lstrip('/')), 'rb').read(), 200
        except OSError:
            body, code = b'missing', 404
        self.send_response(code)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
server = Server(('127.0.0.1', 0), Handler)
with open(port_file + '.part', 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + '.part', port_file)
server.serve_forever()
)");
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"python3", script.string(), root.string(), std::to_string(delaySeconds),
                                     portFile.string()},
            std::vector<std::string>{});
        if (waitFor([&] { return std::filesystem::exists(portFile); })) address_ = "http://127.0.0.1:" + readBytes(portFile);
    }
    const std::string& address() const { return address_; }

private:
    std::unique_ptr<ChildProcess> process_;
    std::string address_;
};

// Opens tile 2, steps to its first item and mounts it, all by clicks on the window.
void mountByClicks(WindowOnDesktop& session) {
    const GameFolderFixture& game = session.game();
    // The preview marker, so the tile asks nothing, and the first item's package.
    writeBytes(game / "Date" / "zrbk" / "所有人变王者.jpg", "jpg");
    writeZip(game / "Date" / "zrbk" / "所有人变钻石.zip", {{"a.txt", "a"}});
    ASSERT_TRUE(session.start());
    session.click(80, 204);   // 美化
    session.click(518, 101);  // tile 2: 载入边框
    session.click(80, 292);   // 下一个: the first item
    session.click(80, 116);   // 挂载
    EXPECT_TRUE(waitFor([&] { return game.resourceList().find("Korvana\\zrbk.zip") != std::string::npos; }))
        << game.resourceList();
    EXPECT_TRUE(std::filesystem::exists(game / "Game" / "Korvana" / "zrbk.zip"));
}

TEST(WindowEndToEnd, TheWindowAndItsNoticesCarryTheApplicationIdAsTheirClass) {
    if (!toolsPresent(false)) GTEST_SKIP() << "Xvfb, xdotool, xprop and ImageMagick are needed";
    WindowOnDesktop session(false);
    ASSERT_TRUE(session.start());
    session.click(kContactX, kCaptionY);  // the contact text in a message box
    ASSERT_TRUE(waitFor([&] { return session.boxCount() == 1; }));
    const auto boxes = session.desktop().windows("^提示：$", true);
    for (const std::string& window : {session.window(), boxes.front()}) {
        const auto wmClass = session.desktop().run("xprop -id " + window + " WM_CLASS");
        ASSERT_TRUE(wmClass.has_value());
        EXPECT_EQ(*wmClass, "WM_CLASS(STRING) = \"org.korvana.Korvana\", \"org.korvana.Korvana\"\n");
    }
}

TEST(WindowEndToEnd, FilesGivenAtStartAreAddedToTheLibraryOrRefused) {
    if (!toolsPresent(false)) GTEST_SKIP() << "Xvfb, xdotool, xprop and ImageMagick are needed";
    WindowOnDesktop session(false);
    const std::filesystem::path zip = session.file("in") / "given pack.zip";
    writeZip(zip, {{"ui/a.png", "png"}});
    writeBytes(session.file("in") / "notes.txt", "text");
    session.files = {zip.string(), (session.file("in") / "notes.txt").string()};
    ASSERT_TRUE(session.start());
    EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(session.game() / "Date" / "add" / "given pack.zip"); }));
    // The text file is refused in a box of its own; an add that succeeds shows none.
    EXPECT_TRUE(waitFor([&] { return session.boxCount() == 1; }));
    EXPECT_FALSE(std::filesystem::exists(session.game() / "Date" / "add" / "notes.txt"));
}

TEST(WindowEndToEnd, AWindowManagerThatNeverMapsTheWindowDoesNotFreezeTheProgram) {
    if (!toolsPresent(false)) GTEST_SKIP() << "Xvfb, xdotool, xprop and ImageMagick are needed";
    WindowOnDesktop session(false);
    const MapRequestSink manager(session.desktop().displayVariable().substr(std::string("DISPLAY=").size()));
    ASSERT_TRUE(manager.holds());
    ASSERT_TRUE(session.launch());
    // Its window was made and asked to be shown; the program went on and still reads its events.
    ASSERT_TRUE(waitFor([&] { return !session.desktop().windows("^Korvana$").empty(); }));
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_TRUE(session.program().running());
    EXPECT_TRUE(session.program().endsWithin(std::chrono::seconds(5)));
}

TEST(WindowEndToEnd, ClicksOnTheRealWindowMountAPackage) {
    if (!toolsPresent(false)) GTEST_SKIP() << "Xvfb, xdotool, xprop and ImageMagick are needed";
    WindowOnDesktop session(false);
    mountByClicks(session);
}

TEST(WindowUnderAWindowManager, AtScaleTwoTheWindowIsTwiceAsLargeAndTakesClicksAtDoubledPoints) {
    if (!toolsPresent(true)) GTEST_SKIP() << "openbox, Xvfb, xdotool, xprop and ImageMagick are needed";
    WindowOnDesktop session(true, 2);
    mountByClicks(session);
    const ScreenRect rect = session.windowRect();
    EXPECT_EQ(rect.w, 1600);
    EXPECT_EQ(rect.h, 1000);
}

TEST(WindowUnderAWindowManager, AtScaleTwoTextIsDrawnSharpNotEnlarged) {
    if (!toolsPresent(true)) GTEST_SKIP() << "openbox, Xvfb, xdotool, xprop and ImageMagick are needed";
    // The caption of 检测更新 on the tools page (696, 98, 80 × 28), inside its border: a text
    // without a glow.
    constexpr int kCaptionX = 699, kCaptionY = 101, kCaptionW = 74, kCaptionH = 22;
    const GameFolderFixture scratch;
    const auto captionOf = [&](int scale, const std::filesystem::path& shot) {
        WindowOnDesktop session(true, scale);
        if (!session.start()) return GreyRows{};
        session.click(80, 292);  // 工具
        const ScreenRect rect = session.windowRect();
        session.desktop().parkPointer();
        session.desktop().screenshot(shot);
        return greyPixels(shot, rect.x + kCaptionX * scale, rect.y + kCaptionY * scale, kCaptionW * scale,
                          kCaptionH * scale);
    };
    const auto single = captionOf(1, scratch.temp() / "single.png");
    const auto doubled = captionOf(2, scratch.temp() / "doubled.png");
    ASSERT_EQ(single.size(), static_cast<size_t>(kCaptionH));
    ASSERT_EQ(doubled.size(), static_cast<size_t>(2 * kCaptionH));
    // Not the single-scale caption blown up pixel for pixel, as a blurry screen would show it.
    const GreyRows enlarged = enlargedTwice(single);
    long differing = 0;
    for (size_t y = 0; y < doubled.size(); ++y)
        for (size_t x = 0; x < doubled[y].size(); ++x) differing += std::abs(doubled[y][x] - enlarged[y][x]) > 24;
    EXPECT_GT(differing, 2L * kCaptionW * 2 * kCaptionH / 20) << differing;
    // Text drawn at twice the resolution: pixel pairs differ where strokes have their edges, and
    // an edge is no wider in pixels than at the single scale (blown up it is twice as wide).
    EXPECT_GT(differingPixelPairs(doubled), kCaptionW * kCaptionH * 2 / 20);
    const double singleEdge = meanEdgeRun(single), doubledEdge = meanEdgeRun(doubled);
    EXPECT_GT(singleEdge, 0);
    EXPECT_LT(doubledEdge, 1.25 * singleEdge) << singleEdge << " " << doubledEdge;
    EXPECT_LT(doubledEdge, 0.6 * meanEdgeRun(enlarged)) << doubledEdge << " " << meanEdgeRun(enlarged);
}

TEST(WindowUnderAWindowManager, AtStartItAsksOnceToRepairWhatAGameUpdateUndid) {
    if (!toolsPresent(true)) GTEST_SKIP() << "openbox, Xvfb, xdotool, xprop and ImageMagick are needed";
    WindowOnDesktop session(true);
    const GameFolderFixture& game = session.game();
    pythonZip(game / "Date" / "img" / "安装萌系界面UI.zip", {{"DATA/Menu/Icon.dds", "ui"}});
    ASSERT_EQ(runKorvana({"--config", session.settingsPath().string(), "--game", game.root().string(), "mount",
                          "界面美化", "安装萌系界面UI"})
                  .exitStatus,
              0);
    writeBytes(game / "Game" / "ClientZips.txt", "Aatrox.zip\r\nYasuo.zip");  // the game's updater
    ASSERT_TRUE(session.start());
    const std::string question = "^检查与修复$";
    ASSERT_TRUE(waitFor([&] { return session.boxCount(question) == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const ScreenRect box = session.boxRect(0, question);
    session.desktop().click(box.x + box.w - 160 + 35, box.y + box.h - 36 + 12);  // 是(&Y), left of 否
    EXPECT_TRUE(waitFor([&] { return game.resourceList() == "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\n"; }))
        << game.resourceList();
    ASSERT_TRUE(waitFor([&] { return session.boxCount() == 1; }));  // 修复完成
    // A command started while the box waits for the player does not wait with it.
    const pid_t command =
        startKorvana({"--config", session.settingsPath().string(), "--game", game.root().string(), "check"});
    ASSERT_GT(command, 0);
    int status = 0;
    const bool commandEnded = waitFor([&] { return ::waitpid(command, &status, WNOHANG) == command; }, std::chrono::seconds(10));
    if (!commandEnded) {
        ::kill(command, SIGKILL);
        ::waitpid(command, &status, 0);
    }
    EXPECT_TRUE(commandEnded) << "korvana check waited while 修复完成 was shown";
    session.clickBoxButton();
    EXPECT_TRUE(waitFor([&] { return session.boxCount() == 0; }, std::chrono::seconds(3)));
    // Once: nothing asks again.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(session.boxCount(question), 0u);
}

TEST(WindowUnderAWindowManager, TheLooksBoxOpensByClicksAndAppliesTheChosenLook) {
    if (!toolsPresent(true)) GTEST_SKIP() << "openbox, Xvfb, xdotool, xprop and ImageMagick are needed";
    WindowOnDesktop session(true);
    const GameFolderFixture& game = session.game();
    const auto korvana = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--config", session.settingsPath().string(), "--game", game.root().string()});
        return runKorvana(args).exitStatus;
    };
    // A look with a library package mounted, saved; then the package unmounted again.
    const std::filesystem::path zip = session.file("in") / "蓝色界面.zip";
    writeZip(zip, {{"ui/a.png", "png"}});
    ASSERT_EQ(korvana({"library", "add", zip.string()}), 0);
    ASSERT_EQ(korvana({"library", "mount", "蓝色界面.zip"}), 0);
    const std::string mounted = game.resourceList();
    ASSERT_EQ(korvana({"look", "save", "蓝色"}), 0);
    ASSERT_EQ(korvana({"library", "unmount", "蓝色界面.zip"}), 0);
    ASSERT_NE(game.resourceList(), mounted);

    ASSERT_TRUE(session.start());
    session.click(80, 204);   // 美化
    session.click(722, 357);  // tile 9: the library
    session.click(80, 116);   // 方案
    const std::string title = "^方案$";
    ASSERT_TRUE(waitFor([&] { return session.boxCount(title) == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const ScreenRect box = session.boxRect(0, title);
    session.desktop().click(box.x + 100, box.y + 78);           // the first row: 蓝色
    session.desktop().click(box.x + box.w - 80, box.y + 98);    // 应用, the second button
    EXPECT_TRUE(waitFor([&] { return game.resourceList().size() == mounted.size(); })) << game.resourceList();
    ASSERT_TRUE(waitFor([&] { return session.boxCount() == 1; }));  // 方案已应用
    session.clickBoxButton();
    EXPECT_TRUE(waitFor([&] { return session.boxCount() == 0; }, std::chrono::seconds(3)));
    EXPECT_EQ(session.boxCount(title), 1u);  // the looks box stays open for more
}

TEST(WindowUnderAWindowManager, MinimiseIconifiesAndActivationRestoresTheWholeWindow) {
    if (!toolsPresent(true)) GTEST_SKIP() << "openbox, Xvfb, xdotool, xprop and ImageMagick are needed";
    WindowOnDesktop session(true);
    // 启动游戏 starts the launcher through wine: a stand-in that notes what it was asked to start.
    const std::filesystem::path bin = session.file("bin"), started = session.file("started.txt");
    writeBytes(bin / "wine", "#!/bin/sh\necho \"$@\" >> '" + started.string() + "'\n");
    std::filesystem::permissions(bin / "wine", std::filesystem::perms::owner_all);
    // A real Windows program as the launcher: a text stand-in is refused before wine is asked.
    std::string error;
    const std::string launcher = windowsProgram("i686", &error);
    if (launcher.empty()) GTEST_SKIP() << error;
    writeBytes(session.game().root() / "TCLS" / "Client.exe", launcher);
    ASSERT_TRUE(session.start(false, {"PATH=" + bin.string() + ":" + std::getenv("PATH")}));
    const DesktopSession& desktop = session.desktop();
    desktop.parkPointer();
    const std::filesystem::path before = session.file("before.png");
    desktop.screenshot(before);

    struct Way {
        const char* name;
        int x, y;
    };
    const Way ways[] = {{"caption button", kMinimiseX, kCaptionY}, {"启动游戏", 717, 458},
                        {"caption button", kMinimiseX, kCaptionY}, {"启动游戏", 717, 458}};
    int round = 0;
    for (const Way& way : ways) {
        session.click(way.x, way.y);
        const char* manager = desktop.managerRunning() ? "" : " (openbox has ended)";
        EXPECT_TRUE(waitFor([&] { return desktop.windowState(session.window()) == "Iconic"; }))
            << way.name << round << manager;
        desktop.run("xdotool windowactivate " + session.window());
        EXPECT_TRUE(waitFor([&] { return desktop.windowState(session.window()) == "Normal"; }))
            << way.name << round << manager;
        desktop.parkPointer();
        const std::filesystem::path after = session.file("after" + std::to_string(round++) + ".png");
        desktop.screenshot(after);
        EXPECT_EQ(differingPixels(before, after, kLeft, kTop, 800, 500), 0) << way.name << " " << after;
    }
    const std::string launches = readBytes(started);
    EXPECT_EQ(std::count(launches.begin(), launches.end(), '\n'), 2) << launches;
    EXPECT_NE(launches.find("Client.exe"), std::string::npos);
}

TEST(WindowUnderAWindowManager, EveryWeeklyHeroPictureLandsInItsBoxWhenItArrives) {
    if (!toolsPresent(true) || !onPath("python3") || !onPath("iconv"))
        GTEST_SKIP() << "openbox, Xvfb, xdotool, ImageMagick, python3 and iconv are needed";
    // Ten pictures of ten colours; the k-th of the page goes to the box the strip's table names.
    const std::array<const char*, 10> colours = {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff",
                                                 "#ff00ff", "#ff8000", "#8000ff", "#ffffff", "#804000"};
    const std::array<int, 10> boxLeft = {417, 87, 473, 31, 361, 255, 143, 585, 199, 529};
    for (const double delay : {0.0, 0.25}) {
        WindowOnDesktop session(true);
        const std::filesystem::path site = session.file("site");
        std::filesystem::create_directories(site);
        SlowServer server(site, delay);
        ASSERT_FALSE(server.address().empty());
        std::string page = "<html><body><h2>本周免费英雄</h2><ul>";
        for (size_t k = 0; k < colours.size(); ++k) {
            const std::string picture = (site / (std::to_string(k) + ".png")).string();
            ASSERT_EQ(std::system(("convert -size 64x64 'xc:" + std::string(colours[k]) + "' '" + picture + "'").c_str()), 0);
            page += "<li><img src=\"" + server.address() + "/" + std::to_string(k) + ".png\" alt=\"英雄\"></li>";
        }
        writeBytes(site / "heroes.html", page + "</ul><p>本周英雄</p></body></html>");
        writeSettings(session.settingsPath(), "网络", {{"周免英雄", server.address() + "/heroes.html"}});
        ASSERT_TRUE(session.start());
        const std::filesystem::path shot = session.file("strip.png");
        std::vector<bool> shown(colours.size(), false);
        waitFor([&] {
            session.desktop().screenshot(shot);
            for (size_t k = 0; k < colours.size(); ++k) {
                const std::string hex = colours[k];
                const Colour expected{std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
                                      std::stoi(hex.substr(5, 2), nullptr, 16)};
                shown[k] = pixelOf(shot, kLeft + boxLeft[k] + 25, kTop + 432 + 25).near(expected, 24);
            }
            return std::all_of(shown.begin(), shown.end(), [](bool s) { return s; });
        }, std::chrono::seconds(15));
        for (size_t k = 0; k < colours.size(); ++k) EXPECT_TRUE(shown[k]) << "picture " << k + 1 << ", delay " << delay;
    }
}

TEST(WindowUnderAWindowManager, TheDemoWindowSaysWhyItKeepsTheDemoFolderUnsaved) {
    if (!toolsPresent(true)) GTEST_SKIP() << "openbox, Xvfb, xdotool, xprop and ImageMagick are needed";
    WindowOnDesktop session(true);
    ASSERT_TRUE(session.start(true));
    session.click(80, 380);   // 设置
    session.click(250, 180);  // 是否游戏保存路径
    ASSERT_TRUE(waitFor([&] { return session.boxCount() == 1; }));
    // A press on the window behind the box, then one press on the box's button: the box answers it.
    session.click(420, 420);
    session.clickBoxButton();
    EXPECT_TRUE(waitFor([&] { return session.boxCount() == 0; }, std::chrono::seconds(3)));
    const std::string settings = readBytes(session.settingsPath());
    EXPECT_EQ(settings.find((session.file("data") / "korvana" / "demo").string()), std::string::npos) << settings;
}

TEST(WindowUnderAWindowManager, StackedNoticesCloseInOrderAndLeaveTheLowerOneWhole) {
    if (!toolsPresent(true) || !onPath("python3") || !onPath("iconv"))
        GTEST_SKIP() << "openbox, Xvfb, xdotool, ImageMagick, python3 and iconv are needed";
    WindowOnDesktop session(true);
    const std::filesystem::path site = session.file("site");
    std::filesystem::create_directories(site);
    SlowServer server(site, 3.0);  // the update check answers while the contact text stands
    ASSERT_FALSE(server.address().empty());
    writeSettings(session.settingsPath(), "网络", {{"更新公告", server.address() + "/notice.txt"}});
    ASSERT_TRUE(session.start());
    const DesktopSession& desktop = session.desktop();
    session.click(80, 292);  // 工具
    session.click(736, 112);  // 检测更新
    session.click(kContactX, kCaptionY);
    ASSERT_TRUE(waitFor([&] { return session.boxCount() == 1; }));
    desktop.parkPointer();
    const ScreenRect lower = session.boxRect();
    const std::filesystem::path alone = session.file("lower.png"), uncovered = session.file("uncovered.png");
    desktop.screenshot(alone);
    ASSERT_TRUE(waitFor([&] { return session.boxCount() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    desktop.key("Return", 1200);  // the upper box has the keyboard
    ASSERT_TRUE(waitFor([&] { return session.boxCount() == 1; }));
    desktop.parkPointer();
    desktop.screenshot(uncovered);
    EXPECT_EQ(differingPixels(alone, uncovered, lower.x, lower.y, lower.w, lower.h), 0) << uncovered;
    desktop.key("Return", 1200);  // and now the lower one
    EXPECT_TRUE(waitFor([&] { return session.boxCount() == 0; }, std::chrono::seconds(3)));
}

TEST(WindowUnderAWindowManager, SeveralDroppedFilesAreEachAdded) {
    if (!toolsPresent(true)) GTEST_SKIP() << "openbox, Xvfb, xdotool, xprop and ImageMagick are needed";
    WindowOnDesktop session(true);
    ASSERT_TRUE(session.start());
    session.click(80, 204);   // 美化
    session.click(722, 357);  // tile 9: the library
    std::vector<std::filesystem::path> files;
    for (const char* name : {"一号.zip", "二号.zip", "三号.zip"}) {
        files.push_back(session.file("drop") / name);
        writeZip(files.back(), {{"ui/a.png", "png"}});
    }
    ASSERT_TRUE(dropFiles(session.desktop(), session.window(), kLeft + 400, kTop + 250, files));
    // Each package is copied into the library folder, beside its index.
    const auto packages = [&] {
        size_t count = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(session.game() / "Date" / "add", error))
            count += entry.path().extension() == ".zip";
        return count;
    };
    EXPECT_TRUE(waitFor([&] { return packages() == files.size(); })) << packages();
}

// A tap with no hold on an empty spot (what `xdotool click` and many touchpads send) leaves the
// window where it is; a press held while the pointer moves still moves it, and the move ends
// with the release.
TEST(WindowUnderAWindowManager, ATapOnAnEmptySpotLeavesTheWindowInPlaceAndADragMovesIt) {
    if (!toolsPresent(true)) GTEST_SKIP() << "openbox, Xvfb, xdotool, xprop and ImageMagick are needed";
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        WindowOnDesktop session(true, scale);
        ASSERT_TRUE(session.start());
        const DesktopSession& desktop = session.desktop();
        const ScreenRect before = session.windowRect();
        // the caption's empty middle
        const int x = scale * (kLeft + 300), y = scale * (kTop + kCaptionY);
        desktop.run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 mouseup 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        desktop.run("xdotool mousemove " + std::to_string(x + 150) + " " + std::to_string(y + 120));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const ScreenRect tapped = session.windowRect();
        EXPECT_EQ(tapped.x, before.x);
        EXPECT_EQ(tapped.y, before.y);

        desktop.run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
        for (int step = 1; step <= 10; ++step) {
            desktop.run("xdotool mousemove " + std::to_string(x + 10 * step) + " " + std::to_string(y + 8 * step));
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        desktop.run("xdotool mouseup 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const ScreenRect dragged = session.windowRect();
        EXPECT_GT(dragged.x, before.x + 50);
        EXPECT_GT(dragged.y, before.y + 40);
        // The move has ended: the pointer goes on alone.
        desktop.run("xdotool mousemove 20 20");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const ScreenRect after = session.windowRect();
        EXPECT_EQ(after.x, dragged.x);
        EXPECT_EQ(after.y, dragged.y);
    }
}

// A folder typed into the settings page is checked before it is saved.
TEST(WindowUnderAWindowManager, ATypedFolderThatIsNoGameFolderIsNotSaved) {
    if (!toolsPresent(true)) GTEST_SKIP() << "openbox, Xvfb, xdotool, xprop and ImageMagick are needed";
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        WindowOnDesktop session(true, scale);
        const std::filesystem::path notGame = session.file("elsewhere");
        std::filesystem::create_directories(notGame);
        ASSERT_TRUE(session.start());
        const DesktopSession& desktop = session.desktop();
        session.click(80, 380);   // 设置
        session.click(450, 142);  // the game-folder field
        desktop.run("xdotool key End");
        for (size_t n = session.game().root().string().size(); n > 0; --n) desktop.run("xdotool key BackSpace");
        desktop.run("xdotool type --delay 5 " + notGame.string());
        session.click(250, 180);  // 是否游戏保存路径
        ASSERT_TRUE(waitFor([&] { return session.boxCount() == 1; })) << "no notice for the typed folder";
        desktop.key("Return", 800);  // the box has the keyboard
        EXPECT_TRUE(waitFor([&] { return session.boxCount() == 0; }, std::chrono::seconds(3)));
        const std::string settings = std::filesystem::exists(session.settingsPath()) ? readBytes(session.settingsPath()) : "";
        EXPECT_EQ(settings.find(notGame.string()), std::string::npos) << settings;
    }
}

// Without xdg-open a command that opens something says so in the window.
TEST(WindowUnderAWindowManager, ACommandWhoseOpenerIsMissingSaysSo) {
    if (!toolsPresent(true)) GTEST_SKIP() << "openbox, Xvfb, xdotool, xprop and ImageMagick are needed";
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        WindowOnDesktop session(true, scale);
        const std::filesystem::path bin = session.file("bin");  // a PATH without xdg-open
        std::filesystem::create_directories(bin);
        ASSERT_TRUE(session.start(false, {"PATH=" + bin.string(), "HOME=" + session.file("home").string()}));
        session.click(80, 204);   // 美化
        session.click(722, 357);  // tile 9: the library
        const int x = scale * (kLeft + 400), y = scale * (kTop + 300);
        session.desktop().run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 3");
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        // 打开ClientZips.txt: the sixth line, below 添加, a rule, 刷新, 查看内容 and a rule
        session.desktop().click(x + scale * 40, y + scale * 101);
        ASSERT_TRUE(waitFor([&] { return session.boxCount() == 1; })) << "the command said nothing";
        session.desktop().key("Return", 800);  // the box has the keyboard
        EXPECT_TRUE(waitFor([&] { return session.boxCount() == 0; }, std::chrono::seconds(3)));
    }
}

}  // namespace
}  // namespace korvana::test
