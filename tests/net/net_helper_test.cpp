// Requests run in the network helper program: what reaches the caller when the helper streams a
// large body, when the caller stops it, and when the helper is missing or breaks.
#include <gtest/gtest.h>

#include "net/test_http_server.h"
#include "platform/net/http.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::ReceivedRequest;
using test::Reply;

// Appends before comparing, so received may end up longer than stopAfter by part of a chunk. A
// stopAfter of 0 means the body is taken to its end.
HttpResult streamInto(HttpClient& client, const std::string& url, std::string& received, size_t stopAfter = 0) {
    HttpCall call;
    call.url = url;
    return client.stream(call, {.onHead = [](const HttpHead&) { return true; },
                                .onData = [&](std::string_view bytes) {
                                    received += bytes;
                                    return stopAfter == 0 || received.size() < stopAfter;
                                }});
}

TEST(NetHelper, AStreamedBodyArrivesWholeAndInOrderAndAStoppedClientAnswersItsNextRequest) {
    const std::string body = test::randomBytes(3 << 20);
    test::TestHttpServer server([&](const ReceivedRequest&) {
        Reply reply;
        reply.body = body;
        return reply;
    });
    HttpClient client;
    std::string received;
    bool stopped = false;
    HttpCall call;
    call.url = server.url("/package");
    // Stops once 1 MiB of the 3 MiB has arrived, by returning false from onData.
    const HttpResult cut = client.stream(call,
                                         {.onHead = [](const HttpHead& head) { return head.status == 200; },
                                          .onData = [&](std::string_view bytes) {
                                              received += bytes;
                                              return received.size() < (1u << 20);
                                          }},
                                         &stopped);
    EXPECT_FALSE(cut.ok);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(cut.error, "传输被中止");
    // Where the stop falls depends on the chunk sizes, so the test compares whatever arrived with
    // the same length of the body.
    EXPECT_EQ(received, body.substr(0, received.size()));

    // Uses the same client again on purpose: bytes left over from the stopped transfer must not
    // turn up in the next answer.
    received.clear();
    const HttpResult whole = streamInto(client, server.url("/package"), received);
    EXPECT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(whole.head.status, 200);
    // Compared inside EXPECT_TRUE so that a mismatch prints the length and not 3 MiB of random
    // bytes.
    EXPECT_TRUE(received == body) << received.size();
    const HttpResult page = client.perform(call);
    EXPECT_TRUE(page.ok) << page.error;
    EXPECT_TRUE(page.body == body);
}

// Stand-ins for the helper: the program must tell what went wrong and not wait for good.
TEST(NetHelper, AMissingOrBrokenHelperFailsTheRequestWithItsReason) {
    test::TempDir dir;
    struct Case {
        const char* name;
        const char* script;  // empty: no helper at all
        const char* error;
    };
    // The last two scripts send a letter followed by four bytes. In the first, \377 is 0xFF, so
    // read as a length the four bytes give 4294967295; in the second they are zero and only the
    // letter Z is out of place. Both then sleep, so the helper is still alive after its bad
    // answer, unlike the one that ends at once.
    const Case cases[] = {
        {"missing", "", "找不到网络组件 korvana-net"},
        {"ends at once", "#!/bin/sh\nexit 0\n", "网络组件意外退出"},
        {"answers a frame longer than any", "#!/bin/sh\nprintf 'R\\377\\377\\377\\377'\nsleep 5\n", "网络组件意外退出"},
        {"answers an unknown frame", "#!/bin/sh\nprintf 'Z\\0\\0\\0\\0'\nsleep 5\n", "网络组件意外退出"},
    };
    test::TestHttpServer server([](const ReceivedRequest&) {
        Reply reply;
        reply.body = "page";
        return reply;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto helper = dir / (std::string(c.name) + ".sh");
        // For the missing helper no file is written, but the variable below still names its path.
        if (*c.script) {
            test::writeBytes(helper, c.script);
            std::filesystem::permissions(helper, std::filesystem::perms::owner_all);
        }
        // Must be set before the request is made, and lasts for this pass of the loop only.
        const test::ScopedVariable named("KORVANA_NET_HELPER", helper.string());
        HttpCall call;
        call.url = server.url("/page");
        const HttpResult result = httpPerform(call);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.body.empty());
    }
}

}  // namespace
}  // namespace korvana
