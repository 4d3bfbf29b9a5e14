// The operation log's lines and the results they give an operation.
#include <gtest/gtest.h>

#include <thread>

#include "platform/log/log_file.h"
#include "platform/log/operation_log.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

std::tm december14() {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 14;
    time.tm_hour = 17;
    time.tm_min = 5;
    time.tm_sec = 9;
    time.tm_gmtoff = 8 * 3600;
    return time;
}

TEST(OperationLogLine, OneLineOfFiveFieldsWhateverTheyHold) {
    struct Case {
        std::vector<std::string> arguments;
        std::string result;
        long long ms;
        std::string line;
    };
    const std::string prefix = "2026-12-14 17:05:09 +0800\tmount\t";
    const Case cases[] = {
        {{"载入边框", "白银变王者"}, "成功", 250, prefix + "载入边框 白银变王者\t成功\t0.250s"},
        {{}, "成功", 61234, prefix + "\t成功\t61.234s"},
        {{"我的 包.zip", ""}, "成功", 0, prefix + "\"我的 包.zip\" \"\"\t成功\t0.000s"},
        // A tab or a line break in a name or a message stays inside its field.
        {{"a\tb\nc"}, "失败：第一行\r\n第二行", 5, prefix + "a\\x09b\\x0ac\t失败：第一行\\x0d\\x0a第二行\t0.005s"},
        // Nor does anything a terminal showing the log would obey: ESC, the C1 CSI, stray bytes.
        {{"\x1b]0;t\x07", "\xc2\x9b" "2J\x9b"}, "失败：\x1b[2J", 1,
         prefix + "\\x1b]0;t\\x07 \\xc2\\x9b" "2J\\x9b\t失败：\\x1b[2J\t0.001s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(operationLogLine(december14(), "mount", c.arguments, c.result, std::chrono::milliseconds(c.ms)), c.line);
}

TEST(OperationLogLine, ALongFieldIsCutAtAWholeCharacter) {
    std::string chinese;
    for (int i = 0; i < 1000; ++i) chinese += "包";  // 3,000 bytes
    const std::string line =
        operationLogLine(december14(), "library add", {"x" + chinese}, "成功", std::chrono::milliseconds(1));
    const auto from = line.find("library add\t") + std::string("library add\t").size();
    const auto ellipsis = line.find("…\t成功\t0.001s");
    ASSERT_NE(ellipsis, std::string::npos) << line;
    // At most 2,000 bytes: the cut falls before the character the limit would split.
    EXPECT_EQ(line.substr(from, ellipsis - from), "x" + chinese.substr(0, 666 * 3));
}

class LoggedOperationTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ScopedVariable state{"XDG_STATE_HOME", (dir / "state").string()};
    std::filesystem::path log() const { return dir / "state" / "korvana" / "korvana.log"; }
    // The result field of each line.
    std::vector<std::string> results() const {
        std::vector<std::string> fields;
        for (const std::string& line : lastLogLines(log(), 100)) {
            const auto end = line.rfind('\t');
            const auto start = line.rfind('\t', end - 1) + 1;
            fields.push_back(line.substr(start, end - start));
        }
        return fields;
    }
};

TEST_F(LoggedOperationTest, TheResultIsTheGivenOneElseTheFirstErrorOfItsThreadElseSuccess) {
    { LoggedOperation quiet("restore", {"载入边框"}); }
    {
        LoggedOperation failing("mount", {});
        noteOperationError("文件不存在");
        noteOperationError("第二个错误");
    }
    {
        LoggedOperation told("download", {"载入边框"});
        noteOperationError("ignored");
        told.finish("失败（退出码 1）");
    }
    // An error of another thread belongs to no operation of this one, unless that thread joined it.
    {
        LoggedOperation here("query", {});
        std::thread([] { noteOperationError("elsewhere"); }).join();
    }
    {
        LoggedOperation handedOut("download", {});
        std::thread([&] {
            const LoggedOperation::Joined joined(handedOut);
            noteOperationError("下载失败：连接超时");
        }).join();
        std::thread([] { noteOperationError("after the joined thread left"); }).join();
    }
    noteOperationError("after every operation");  // nothing runs: nothing is noted
    EXPECT_EQ(results(), (std::vector<std::string>{"成功", "失败：文件不存在", "失败（退出码 1）", "成功",
                                                   "失败：下载失败：连接超时"}));
}

TEST_F(LoggedOperationTest, AnOperationGoesOnWhenItsLogCannotBeWritten) {
    test::writeBytes(dir / "state", "a file where the folder would be");
    { LoggedOperation blocked("mount", {}); }
    EXPECT_EQ(test::readBytes(dir / "state"), "a file where the folder would be");
    test::ScopedVariable noState("XDG_STATE_HOME", "");
    test::ScopedVariable home("HOME", (dir / "home").string());
    { LoggedOperation fallback("mount", {}); }
    EXPECT_EQ(lastLogLines(dir / "home" / ".local" / "state" / "korvana" / "korvana.log", 5).size(), 1u);
}

}  // namespace
}  // namespace korvana
