// The diagnostics ZIP is written beside the user's files, never over one of them.
#include "app/diagnostics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <set>

#include "support/temp_dir.h"

namespace korvana {
namespace {

std::string stampIn(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

TEST(Diagnostics, AnExportTakesAFreeNameAndReplacesNoFile) {
    test::TempDir desktop;
    // The user's own files under the names of this and the next seconds' exports.
    std::set<std::filesystem::path> theirs;
    const auto now = std::chrono::system_clock::now();
    for (int second = 0; second < 10; ++second) {
        const auto file = desktop / ("korvana-诊断信息-" + stampIn(now + std::chrono::seconds(second)) + ".zip");
        test::writeBytes(file, "mine");
        theirs.insert(file);
    }
    const std::vector<DiagnosticSection> sections = {{"version.txt", "korvana 1\n"}};
    std::set<std::filesystem::path> written;
    for (int run = 0; run < 3; ++run) {
        const DiagnosticsWritten result = writeDiagnostics(sections, desktop.path());
        ASSERT_TRUE(result.error.empty()) << result.error;
        EXPECT_EQ(theirs.count(result.zip), 0u) << result.zip;
        EXPECT_EQ(result.zip.parent_path(), desktop.path());
        EXPECT_TRUE(result.zip.filename().string().starts_with("korvana-诊断信息-")) << result.zip;
        EXPECT_EQ(result.zip.extension(), ".zip");
        EXPECT_NE(test::readBytes(result.zip), "mine");
        written.insert(result.zip);
    }
    EXPECT_EQ(written.size(), 3u);  // each export kept
    for (const auto& file : theirs) EXPECT_EQ(test::readBytes(file), "mine") << file;
}

}  // namespace
}  // namespace korvana
