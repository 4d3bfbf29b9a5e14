#include "net/package_download.h"

#include <gtest/gtest.h>

#include "net/signing_fixture.h"
#include "net/test_http_server.h"
#include "platform/wine/installer_copy.h"
#include "support/game_fixture.h"
#include "support/scoped_variable.h"
#include "support/scripted_notice.h"
#include "support/windows_program.h"

namespace korvana {
namespace {

using test::ReceivedRequest;
using test::Reply;
using test::TestHttpServer;

class PackageDownloadTest : public ::testing::Test {
protected:
    // Members are set up in declaration order: game exists before cache takes its path from it,
    // and notice before services is built from it.
    PackageDownloadTest()
        : cache("XDG_CACHE_HOME", (game.temp() / "cache").string()),
          server([this](const ReceivedRequest& request) { return answer(request); }), services{notice, {}} {
        services.settings.noticePage = server.url("/notice.txt");
        // Read at start, never here: the tests set its outcome in downloadsAllowed.
        services.settings.switchPage = server.url("/switch");
        services.settings.trustedCertificates = fixture.caPem;
        // beforeStart runs before the lock is taken and before the file is read, so a test can
        // change files at the last moment before the start. The bytes are read now because the
        // copy is removed after a failed start or once whenEnded has run.
        services.startInstaller = [this](const std::filesystem::path& exe, const std::filesystem::path&,
                                         std::function<void()> whenEnded) {
            if (beforeStart) beforeStart();
            std::lock_guard lock(mutex);
            started.push_back(exe);
            startedBytes.push_back(test::readBytes(exe));
            // Kept only for a start reported as successful; a test calls it to play the end of the
            // installer. After a failed start endInstaller stays empty.
            if (installerStart.started) endInstaller = std::move(whenEnded);
            return installerStart;
        };
        services.openInBrowser = [this](const std::string& url) {
            std::lock_guard lock(mutex);
            opened.push_back(url);
            return true;
        };
        state.gameFolderEdit.set(game.root().string());
        state.downloadsAllowed.setTicked(true);
        state.downloadProgressBar.subscribe([this] {
            std::lock_guard lock(mutex);
            if (!state.downloadProgressBar.visible()) return;  // hiding keeps the last value
            barWasShown = true;
            barValues.push_back(state.downloadProgressBar.value());
        });
        installer = test::readBytes(fixture.signedExe);
    }

    Reply answer(const ReceivedRequest& request) {
        std::lock_guard lock(mutex);
        if (request.target == "/notice.txt") {
            Reply reply;
            reply.body = page;
            return reply;
        }
        Reply reply = test::serveContent(installer, request);
        reply.delayMs = packageDelayMs;
        return reply;
    }
    // What the server answers, set under its lock: the server's thread reads it, and the
    // requests that order the two pass through the network helper, where the race detector
    // cannot follow them.
    void setPage(std::string text) {
        std::lock_guard lock(mutex);
        page = std::move(text);
    }
    void setPackageDelay(int ms) {
        std::lock_guard lock(mutex);
        packageDelayMs = ms;
    }
    int packageRequests() const {
        int count = 0;
        for (const auto& request : server.requests()) count += request.target == "/pkg.exe";
        return count;
    }
    std::vector<std::string> noticeTexts() { return notice.texts(); }

    // The installer copies in the installers folder of our cache.
    std::vector<std::string> copyFolders() const {
        std::vector<std::string> names;
        // With an error code the iterator for a folder that does not exist is simply at its end,
        // so a cache without an installers folder counts as holding no copies.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(installerCopiesFolder(), error))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Made once for the whole test process and shared, so tests read its files but write only in
    // their own game folder.
    const test::SigningFixture& fixture = test::signingFixture();
    test::GameFolderFixture game;
    test::ScopedVariable cache;
    std::mutex mutex;
    std::string page;
    std::string installer;
    // Milliseconds by which a package answer is held back; needed where a test must act while a
    // download is still running.
    int packageDelayMs = 0;
    // Declared after mutex, page, installer and packageDelayMs, and so destroyed before them: its
    // callback reads all four.
    TestHttpServer server;
    test::ScriptedNotice notice;
    NetServices services;
    WindowState state;
    std::vector<std::filesystem::path> started;
    std::vector<std::string> startedBytes;
    std::function<void()> beforeStart;
    std::function<void()> endInstaller;
    std::vector<std::string> opened;
    // What the fake start reports: success without a message, unless a test replaces it before the
    // download.
    StartOutcome installerStart{true, {}};
    std::vector<long long> barValues;
    bool barWasShown = false;
};

TEST_F(PackageDownloadTest, DownloadsVerifiesAndStartsTheInstaller) {
    ASSERT_EQ(fixture.error, "");
    setPage("技能边框" + server.url("/pkg.exe") + "技能边框");
    state.下载1.set("技能边框");
    state.下载2.set("技能边框");
    PackageDownloads downloads(state, services);
    DownloadRequester& requester = downloads;
    requester.requestPackageDownload(state, gameOf(state));
    downloads.waitUntilIdle();
    EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"下载完成！"}));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(startedBytes[0], installer);
    // The installer runs from its private copy: the download is gone from the game folder.
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.tmp"));
    EXPECT_TRUE(barWasShown);
    EXPECT_FALSE(state.downloadProgressBar.visible());
    ASSERT_FALSE(barValues.empty());
    EXPECT_EQ(barValues.back(), 1000000);
    EXPECT_EQ(std::count(barValues.begin(), barValues.end(), 1000000), 1);

    // Wine runs a copy of ours, in a folder only we may enter, that nobody may write; the game
    // folder holds no installer.
    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(game / "资源下载.exe"));
    EXPECT_EQ(started[0].parent_path().parent_path(), installerCopiesFolder());
    EXPECT_EQ(fs::status(started[0].parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(started[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_exec);
    // The copy stays while the installer runs and goes when it has ended.
    EXPECT_EQ(copyFolders().size(), 1u);
    ASSERT_TRUE(endInstaller);
    endInstaller();
    EXPECT_TRUE(copyFolders().empty());
}

TEST_F(PackageDownloadTest, TheInstallerThatRunsIsTheOneWhoseSignatureWasChecked) {
    ASSERT_EQ(fixture.error, "");
    setPage("界面美化：" + server.url("/pkg.exe") + "：界面美化");
    // Any program of the Wine prefix may write the game folder: between the check and the start
    // it puts its own program in place of the download and of the installer's old name.
    const std::string unsignedProgram = test::readBytes(fixture.unsignedExe);
    beforeStart = [&] {
        test::writeBytes(game / "资源下载.tmp", unsignedProgram);
        test::writeBytes(game / "资源下载.exe", unsignedProgram);
    };
    PackageDownloads downloads(state, services);
    downloads.downloadUiPreviews(gameOf(state));
    downloads.waitUntilIdle();
    ASSERT_EQ(startedBytes.size(), 1u);
    EXPECT_EQ(startedBytes[0], installer);
}

TEST_F(PackageDownloadTest, ANoticePageThatCannotBeReadIsSaidSoNotThatItNamesNoAddress) {
    services.settings.noticePage = "http://127.0.0.1:1/notice.txt";  // nothing listens there
    state.下载1.set("技能边框");
    state.下载2.set("技能边框");
    PackageDownloads downloads(state, services);
    DownloadRequester& requester = downloads;
    requester.requestPackageDownload(state, gameOf(state));
    downloads.waitUntilIdle();
    const auto texts = noticeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with("下载失败：无法读取更新公告：")) << texts[0];
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.tmp"));
}

TEST_F(PackageDownloadTest, ACopyThatDidNotStartIsRemoved) {
    installerStart = {false, "wine 无法运行这个程序"};
    setPage("界面美化：" + server.url("/pkg.exe") + "：界面美化");
    PackageDownloads downloads(state, services);
    downloads.downloadUiPreviews(gameOf(state));
    downloads.waitUntilIdle();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"启动安装程序失败：wine 无法运行这个程序"}));
    EXPECT_TRUE(copyFolders().empty());
}

TEST_F(PackageDownloadTest, AnInstallerThatFailsVerificationIsNotStartedAndNotKept) {
    {
        std::lock_guard lock(mutex);
        installer = test::readBytes(fixture.strangerSignedExe);
    }
    setPage("界面美化：" + server.url("/pkg.exe") + "：界面美化");
    test::writeBytes(game / "资源下载.exe", "what an older version left");
    PackageDownloads downloads(state, services);
    downloads.downloadUiPreviews(gameOf(state));
    downloads.waitUntilIdle();
    const auto shown = notice.shown();
    // Only the failure: the download did not complete its purpose.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "安装程序未通过签名验证，已阻止运行并删除。\r\n签名者不受信任");
    EXPECT_EQ(shown[0].icon, NoticeIcon::Error);
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.tmp"));
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.exe"));
    EXPECT_TRUE(copyFolders().empty());
}

TEST_F(PackageDownloadTest, AnInstallerThatDidNotStartIsNoSuccess) {
    installerStart = {false, "没有找到 wine：PATH 中没有 wine 程序。"};
    setPage("界面美化1：" + server.url("/pkg.exe") + "：界面美化1");
    PackageDownloads downloads(state, services);
    downloads.downloadOtherPreviews(gameOf(state));
    downloads.waitUntilIdle();
    EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"启动安装程序失败：没有找到 wine：PATH 中没有 wine 程序。"}));
}

// Debian's wine without wine32 complains and exits 0: the installer did not start.
TEST_F(PackageDownloadTest, WineThatCannotRunTheInstallerIsNoSuccess) {
    const auto home = game.temp() / "home";
    test::writeFakeWine(home / "bin/wine", "echo 'it looks like wine32 is missing, you should install it.'\nexit 0");
    test::EnvironmentOverride session{{{"HOME", home.string()},
                                       {"WINEPREFIX", std::nullopt},
                                       {"XDG_CONFIG_HOME", std::nullopt},
                                       {"XDG_DATA_HOME", std::nullopt},
                                       {"PATH", (home / "bin").string() + ":/usr/bin:/bin"}}};
    services.startInstaller = startInstallerInGamePrefix;
    setPage("界面美化1：" + server.url("/pkg.exe") + "：界面美化1");
    PackageDownloads downloads(state, services);
    downloads.downloadOtherPreviews(gameOf(state));
    downloads.waitUntilIdle();
    const auto texts = noticeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with("启动安装程序失败：wine 无法运行 ")) << texts[0];
    EXPECT_NE(texts[0].find("sudo apt-get install wine32:i386"), std::string::npos) << texts[0];
    // It ran in the game folder, in wine's default prefix.
    const std::string log = test::fakeWineLog(home / "bin/wine");
    EXPECT_NE(log.find("\ncwd:" + game.root().string() + "\nWINEPREFIX:" + (home / ".wine").string() + "\n"), std::string::npos)
        << log;
}

TEST_F(PackageDownloadTest, SwitchedOffItReadsTheNoticePageButNotThePackage) {
    state.downloadsAllowed.setTicked(false);
    setPage("界面美化：" + server.url("/pkg.exe") + "：界面美化");
    PackageDownloads downloads(state, services);
    downloads.downloadUiPreviews(gameOf(state));
    downloads.waitUntilIdle();
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/notice.txt");
    EXPECT_EQ(packageRequests(), 0);
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.tmp"));
    EXPECT_TRUE(barWasShown);
    EXPECT_FALSE(state.downloadProgressBar.visible());
    ASSERT_EQ(notice.shown().size(), 1u);
    EXPECT_EQ(notice.shown()[0].text, "下载失败：资源下载已被暂时关闭");
    EXPECT_EQ(notice.shown()[0].icon, NoticeIcon::Error);
}

TEST_F(PackageDownloadTest, AMissingAddressOrGameFolderEndsInAnError) {
    setPage("nothing for this item");
    state.下载1.set("大龙皮肤-未知");
    state.下载2.set("大龙皮肤-未知");
    PackageDownloads downloads(state, services);
    downloads.downloadItemPackage(gameOf(state));
    downloads.waitUntilIdle();
    setPage("界面美化：" + server.url("/pkg.exe") + "：界面美化");
    state.gameFolderEdit.set("");
    downloads.downloadUiPreviews(gameOf(state));
    downloads.waitUntilIdle();
    EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"下载失败：公告页上没有找到下载地址", "下载失败：请先设置游戏路径！"}));
    EXPECT_EQ(packageRequests(), 0);
}

TEST_F(PackageDownloadTest, OneDownloadAtATime) {
    setPackageDelay(300);
    setPage("界面美化：" + server.url("/pkg.exe") + "：界面美化");
    PackageDownloads downloads(state, services);
    downloads.downloadUiPreviews(gameOf(state));
    EXPECT_TRUE(downloads.busy());
    downloads.downloadOtherPreviews(gameOf(state));
    downloads.waitUntilIdle();
    EXPECT_FALSE(downloads.busy());
    const auto shown = notice.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "已有下载正在进行，请等待其完成。");
    EXPECT_EQ(shown[0].icon, NoticeIcon::Information);
    EXPECT_EQ(shown[1].text, "下载完成！");
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(PackageDownloadTest, DownloadPagesOpenOnlyWebAddresses) {
    setPage("无法下载获取完整美化包https://full.example/无法下载获取完整美化包"
           "无法下载获取手动下载HTTP://manual.example/无法下载获取手动下载"
           "无法下载获取手动下载补丁ftp://patch.example/无法下载获取手动下载补丁");
    EXPECT_EQ(openFullPackagePage(services).outcome, PageOutcome::Opened);
    EXPECT_EQ(openManualDownloadPage(services).outcome, PageOutcome::Opened);
    const PageOpening refused = openPatchPage(services);
    EXPECT_EQ(refused.outcome, PageOutcome::NotWebAddress);
    EXPECT_EQ(refused.address, "ftp://patch.example/");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://full.example/", "HTTP://manual.example/"}));
    setPage("无法下载获取手动下载补丁http://patch.example/无法下载获取手动下载补丁");
    services.openInBrowser = [](const std::string&) { return false; };
    EXPECT_EQ(openPatchPage(services).outcome, PageOutcome::BrowserFailed);
    EXPECT_EQ(openFullPackagePage(services).outcome, PageOutcome::NoAddress);
}

}  // namespace
}  // namespace korvana
