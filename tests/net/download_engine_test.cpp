/*
 * Runs downloads against a local test server and checks the events reported, the requests that
 * arrived and the file left on disk. Except for the link test, the tests go through download(),
 * which starts an order, joins it and checks that exactly one closing event came. A download first
 * asks for the length without a Range header and then fetches the content in parts of 1 MiB, so
 * handlers can tell the probe from a part by that header. Events land in Recorded under its mutex;
 * the join has to come before a test reads the event list directly.
 */
#include "net/download_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>

#include "net/test_http_server.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::ReceivedRequest;
using test::Reply;
using test::TestHttpServer;

struct Recorded {
    std::mutex mutex;
    std::vector<DownloadEvent> events;
    // The lambda holds a pointer to this object, so a Recorded has to outlive the download it
    // listens to; joining the download before leaving the scope ensures that.
    DownloadCallback callback() {
        return [this](const DownloadEvent& event) {
            std::lock_guard lock(mutex);
            events.push_back(event);
        };
    }
    // Returns a default event for an empty list, since back() on an empty vector is undefined.
    DownloadEvent last() {
        std::lock_guard lock(mutex);
        return events.empty() ? DownloadEvent{} : events.back();
    }
    // Counts whatever is not Progress, so a second closing event, or none at all, shows up as a
    // count other than 1.
    int finals() {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count_if(events.begin(), events.end(), [](const DownloadEvent& e) {
            return e.status != DownloadStatus::Progress;
        }));
    }
};

// Blocks until the download is over, so callers may inspect the file, the requests and the events
// afterwards. Checking the number of closing events here covers successes, refusals and failures
// alike.
DownloadEvent download(const std::string& url, const std::filesystem::path& target, Recorded& recorded,
                       bool allowed = true) {
    DownloadOrder order;
    order.url = url;
    order.target = target;
    order.allowed = allowed;
    startDownload(order, recorded.callback()).join();
    EXPECT_EQ(recorded.finals(), 1);
    return recorded.last();
}

// Leaves out the length probe, which carries no Range header. The result keeps the order of the
// server's list, which need not be the order of the parts.
std::vector<ReceivedRequest> rangeRequests(const TestHttpServer& server) {
    std::vector<ReceivedRequest> ranged;
    for (const auto& request : server.requests())
        if (request.header("Range")) ranged.push_back(request);
    return ranged;
}

TEST(DownloadEngine, FetchesEveryPartIntoTheTarget) {
    struct Case {
        size_t size;
        std::vector<std::string> ranges;  // as requested, in part order
    };
    // Sizes around the 1 MiB part boundary. The last range ends at the size itself, not at the
    // last byte's index: 1048576 bytes stay one part, asked as 0-1048576, while 1048577 bytes give
    // a full part and a second one asked as 1048576-1048577. The largest case has 6291461 bytes
    // and so seven parts, more than the five connections allowed.
    const std::vector<Case> cases = {
        {1, {"bytes=0-1"}},
        {1048576, {"bytes=0-1048576"}},
        {1048577, {"bytes=0-1048575", "bytes=1048576-1048577"}},
        {6 * 1048576 + 5,
         {"bytes=0-1048575", "bytes=1048576-2097151", "bytes=2097152-3145727", "bytes=3145728-4194303",
          "bytes=4194304-5242879", "bytes=5242880-6291455", "bytes=6291456-6291461"}},
    };
    for (const auto& c : cases) {
        const std::string content = test::randomBytes(c.size);
        // Declared before the server, whose handler refers to them, so that they are destroyed
        // after it.
        std::atomic<int> inFlight{0}, mostInFlight{0};
        TestHttpServer server([&](const ReceivedRequest& request) {
            const int now = ++inFlight;
            int seen = mostInFlight.load();
            // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends
            // once the stored value is at least now.
            while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) {
            }
            // Keeps part requests in flight long enough to overlap; without the pause one could be
            // finished before the next arrives, and the concurrency checks below would prove
            // little.
            if (request.header("Range")) std::this_thread::sleep_for(std::chrono::milliseconds(30));
            --inFlight;
            return test::serveContent(content, request);
        });
        test::TempDir dir;
        Recorded recorded;
        const DownloadEvent end = download(server.url("/pkg.exe"), dir / "资源下载.tmp", recorded);
        ASSERT_EQ(end.status, DownloadStatus::Finished) << c.size << " " << end.failure;
        EXPECT_EQ(end.total, static_cast<std::int64_t>(c.size));
        EXPECT_EQ(end.done, static_cast<std::int64_t>(c.size));
        EXPECT_EQ(test::readBytes(dir / "资源下载.tmp"), content);

        const auto requests = server.requests();
        EXPECT_FALSE(requests.at(0).header("Range"));  // the length probe
        std::vector<std::string> ranges;
        std::set<int> connections;
        for (const auto& request : rangeRequests(server)) {
            ranges.push_back(request.header("Range").value());
            connections.insert(request.connection);
        }
        // Parts may arrive in any order, so they are sorted by start offset. substr(6) cuts off
        // "bytes=" and stoll stops at the dash, so "bytes=1048576-2097151" counts as 1048576.
        std::sort(ranges.begin(), ranges.end(), [](const std::string& a, const std::string& b) {
            return std::stoll(a.substr(6)) < std::stoll(b.substr(6));
        });
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_LE(mostInFlight.load(), 5);
        EXPECT_LE(connections.size(), 5u);
        // Only the seven-part case has to show overlap; the others have just one or two parts.
        if (c.ranges.size() > 5) {
            EXPECT_GT(mostInFlight.load(), 1);
        }
    }
}

TEST(DownloadEngine, SendsTheFixedHeadersWithEachRange) {
    const std::string content = test::randomBytes(10);
    TestHttpServer server([&](const ReceivedRequest& request) { return test::serveContent(content, request); });
    test::TempDir dir;
    Recorded recorded;
    download(server.url("/pkg.exe"), dir / "x.tmp", recorded);
    const auto ranged = rangeRequests(server);
    ASSERT_EQ(ranged.size(), 1u);
    std::vector<std::string> lines;
    // Host depends on the test server's address, so it is dropped. The rest is compared exactly,
    // including the order and the missing space after "Range:".
    for (const auto& line : ranged[0].headerLines)
        if (!line.starts_with("Host:")) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Accept: */*", "Accept-Language: zh-cn", "Accept-Encoding: gzip, deflate",
                         "User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)",
                         "Pragma: no-cache", "Cache-Control: no-cache", "Range:bytes=0-10"}));
    EXPECT_EQ(ranged[0].method, "GET");
    EXPECT_EQ(ranged[0].version, "HTTP/1.1");
}

TEST(DownloadEngine, ProgressIsMonotonicAndReachesTheTotalOnlyAtTheEnd) {
    const std::string content = test::randomBytes(3 * 1048576 + 77);
    TestHttpServer server([&](const ReceivedRequest& request) { return test::serveContent(content, request); });
    test::TempDir dir;
    Recorded recorded;
    download(server.url("/p"), dir / "x.tmp", recorded);
    std::int64_t previous = 0;
    // Stops one short of the end, because the last event is the closing one. Writing i + 1 <
    // size() also keeps an empty list from wrapping around, as size() - 1 would.
    for (size_t i = 0; i + 1 < recorded.events.size(); ++i) {
        const auto& event = recorded.events[i];
        ASSERT_EQ(event.status, DownloadStatus::Progress);
        // Strictly greater, starting from 0, so neither a repeated count nor an event for zero
        // bytes passes.
        EXPECT_GT(event.done, previous);
        EXPECT_EQ(event.total, static_cast<std::int64_t>(content.size()));
        previous = event.done;
    }
    EXPECT_EQ(previous, static_cast<std::int64_t>(content.size()));
    // Not an event per received chunk: at most one per step passed, and the last byte.
    const auto progressEvents = static_cast<std::int64_t>(recorded.events.size()) - 1;
    EXPECT_GT(progressEvents, 1);
    // The + 1 leaves room for the event on the last byte, which need not fall on a step.
    EXPECT_LE(progressEvents, static_cast<std::int64_t>(content.size()) / kDownloadProgressStep + 1);
}

// Each failure ends in one Failed event that says why, never in Finished.
TEST(DownloadEngine, EveryFailureIsReportedWithItsReason) {
    // 2097155 bytes, hence three parts: 0-1048575, 1048576-2097151 and 2097152-2097155. Some
    // handlers below single out a part by these exact strings, so a change of size has to be
    // carried into them.
    const std::string content = test::randomBytes(2 * 1048576 + 3);
    struct Case {
        const char* name;
        std::function<Reply(const ReceivedRequest&)> handler;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"no length",
         [&](const ReceivedRequest& r) {
             Reply reply = test::serveContent(content, r);
             reply.sendLength = false;
             return reply;
         },
         "服务器没有告知文件大小"},
        {"empty file",
         [&](const ReceivedRequest& r) { return test::serveContent("", r); },
         "服务器上的文件是空的"},
        {"error answer",
         [&](const ReceivedRequest&) {
             Reply reply;
             reply.status = 404;
             reply.body = "not here";
             return reply;
         },
         "HTTP 404"},
        {"ranges ignored",
         [&](const ReceivedRequest&) {
             Reply reply;
             reply.body = content;
             return reply;
         },
         "服务器不支持分段下载"},
        {"short part",
         [&](const ReceivedRequest& r) {
             Reply reply = test::serveContent(content, r);
             // Only the middle part breaks off, after 1000 of its 1048576 bytes.
             if (r.header("Range") == "bytes=1048576-2097151") reply.sendOnly = 1000;
             return reply;
         },
         "连接中断"},
        {"wrong range",
         [&](const ReceivedRequest& r) {
             Reply reply = test::serveContent(content, r);
             // The second part's answer claims the span of the first; the bytes sent are still the
             // right ones, so only the header disagrees with the request.
             if (r.header("Range") == "bytes=1048576-2097151") reply.headers = {"Content-Range: bytes 0-1048575/2097155"};
             return reply;
         },
         "服务器返回的分段与请求不符"},
        {"overrun",
         [&](const ReceivedRequest& r) {
             Reply reply = test::serveContent(content, r);
             // Status 206 marks a part's answer, so the surplus bytes follow ranged content and
             // leave a 200 answer as it was.
             if (reply.status == 206) reply.body += "EXTRA";
             return reply;
         },
         "服务器发送的数据超出了请求的分段"},
        {"failed worker",
         [&](const ReceivedRequest& r) {
             // Fails the short last part alone, so one part's error has to decide the outcome of
             // the whole download.
             if (r.header("Range") == "bytes=2097152-2097155") {
                 Reply reply;
                 reply.status = 500;
                 return reply;
             }
             return test::serveContent(content, r);
         },
         "HTTP 500"},
        {"compressed",
         [&](const ReceivedRequest& r) {
             Reply reply = test::serveContent(content, r);
             // Only labels the reply as gzip; the body itself stays plain.
             reply.headers.push_back("Content-Encoding: gzip");
             return reply;
         },
         "压缩"},
    };
    for (const auto& c : cases) {
        TestHttpServer server(c.handler);
        test::TempDir dir;
        Recorded recorded;
        const DownloadEvent end = download(server.url("/pkg.exe"), dir / "x.tmp", recorded);
        EXPECT_EQ(end.status, DownloadStatus::Failed) << c.name;
        EXPECT_NE(end.failure.find(c.reason), std::string::npos) << c.name << ": " << end.failure;
        EXPECT_FALSE(std::filesystem::exists(dir / "x.tmp")) << c.name << ": a failed download leaves no file";
    }
}

TEST(DownloadEngine, ALengthThatDoesNotFitOnTheDiskIsRefusedBeforeAnyWrite) {
    TestHttpServer server([](const ReceivedRequest&) {
        Reply reply;
        // Keeps the server from sending its own length beside the one written by hand. That one is
        // 2^50 bytes; divided by 2^20 it gives the 1073741824 MB expected in the message.
        reply.sendLength = false;
        reply.headers = {"Content-Length: 1125899906842624"};  // 1 PiB
        reply.body = "slow";
        reply.trickleMs = 100;  // the connection stays open while the length is read
        return reply;
    });
    test::TempDir dir;
    // A file from an earlier download must be gone afterwards, even though the new one is refused.
    test::writeBytes(dir / "x.tmp", "an older download");
    Recorded recorded;
    const DownloadEvent end = download(server.url("/pkg.exe"), dir / "x.tmp", recorded);
    EXPECT_EQ(end.status, DownloadStatus::Failed);
    EXPECT_TRUE(end.failure.starts_with("磁盘空间不足（需要 1073741824 MB，可用 ")) << end.failure;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.tmp"));
    EXPECT_EQ(rangeRequests(server).size(), 0u);
}

TEST(DownloadEngine, ATargetThatIsALinkIsReplacedNotWrittenThrough) {
    const std::string content = test::randomBytes(3000);
    TestHttpServer server([&](const ReceivedRequest& r) { return test::serveContent(content, r); });
    test::TempDir dir;
    test::writeBytes(dir / "elsewhere" / "victim", "victim");
    std::filesystem::create_directories(dir / "LOL");
    std::filesystem::create_symlink(dir / "elsewhere" / "victim", dir / "LOL" / "资源下载.tmp");
    Recorded recorded;
    // Filled by hand because download() takes a plain path, while this target comes from
    // FilePath::below.
    DownloadOrder order;
    order.url = server.url("/pkg.exe");
    order.target = FilePath::below(dir / "LOL", "资源下载.tmp");
    order.allowed = true;
    startDownload(order, recorded.callback()).join();
    EXPECT_EQ(recorded.last().status, DownloadStatus::Finished) << recorded.last().failure;
    // Both reads are needed: had the content gone through the link, the target would read
    // correctly too, but the victim would have changed.
    EXPECT_EQ(test::readBytes(dir / "elsewhere" / "victim"), "victim");
    EXPECT_EQ(test::readBytes(dir / "LOL" / "资源下载.tmp"), content);
}

TEST(DownloadEngine, SwitchedOffOrWithoutAddressItRequestsNothing) {
    TestHttpServer server([](const ReceivedRequest& r) { return test::serveContent("abc", r); });
    test::TempDir dir;
    Recorded off;
    EXPECT_EQ(download(server.url("/pkg.exe"), dir / "x.tmp", off, false).failure, "资源下载已被暂时关闭");
    Recorded noAddress;
    EXPECT_EQ(download("", dir / "x.tmp", noAddress).failure, "公告页上没有找到下载地址");
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "x.tmp"));
    Recorded unreachable;
    // Relies on nothing listening on port 1 of the local machine.
    EXPECT_EQ(download("http://127.0.0.1:1/pkg.exe", dir / "x.tmp", unreachable).failure, "无法连接服务器");
}

TEST(DownloadEngine, AnUncreatableTargetFails) {
    TestHttpServer server([](const ReceivedRequest& r) { return test::serveContent("abc", r); });
    test::TempDir dir;
    Recorded recorded;
    // The folder "missing" is not created by the test, and the download must report that instead
    // of making it.
    const DownloadEvent end = download(server.url("/pkg.exe"), dir / "missing" / "x.tmp", recorded);
    EXPECT_EQ(end.status, DownloadStatus::Failed);
    EXPECT_TRUE(end.failure.starts_with("无法创建文件")) << end.failure;
}

}  // namespace
}  // namespace korvana
