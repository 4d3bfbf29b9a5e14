// A server that trickles a few bytes a second holds no request for long.
#include <gtest/gtest.h>

#include <chrono>

#include "net/test_http_server.h"
#include "platform/net/http.h"

namespace korvana {
namespace {

using test::ReceivedRequest;
using test::Reply;

Reply trickle(const ReceivedRequest&) {
    Reply reply;
    reply.body = std::string(200, 't');
    reply.trickleMs = 50;  // 20 bytes a second: over the stall limit of 1 byte a second
    return reply;
}

TEST(HttpLimits, APageRequestEndsAtItsDeadline) {
    test::TestHttpServer server(trickle);
    HttpCall call;
    call.url = server.url("/page");
    call.deadlineMs = 1500;
    const auto started = std::chrono::steady_clock::now();
    const HttpResult result = httpPerform(call);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(kPageRequestDeadlineMs, 60000);  // the deadline every buffered request gets by default
}

TEST(HttpLimits, AStreamUnderTheMinimumAverageSpeedFails) {
    test::TestHttpServer server(trickle);
    HttpCall call;
    call.url = server.url("/package");
    call.minimumSpeed = 1024;
    call.stallTimeoutMs = 2000;
    HttpClient client;
    std::size_t received = 0;
    const HttpResult result = client.stream(call, {.onHead = [](const HttpHead&) { return true; },
                                                   .onData = [&](std::string_view bytes) {
                                                       received += bytes.size();
                                                       return true;
                                                   }});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.starts_with("速度过低")) << result.error;
    EXPECT_GT(received, 0u);
    EXPECT_LT(received, 200u);
}

TEST(HttpLimits, AnHttpsAddressAtAPortThatAnswersNoHandshakeSaysSo) {
    // A plain HTTP server that never answers: the TLS handshake waits until the stall limit.
    test::TestHttpServer server([](const ReceivedRequest&) {
        Reply reply;
        reply.delayMs = 4000;
        return reply;
    });
    HttpCall call;
    call.url = "https://" + server.url("/package").substr(std::string("http://").size());
    call.minimumSpeed = 1024;
    call.stallTimeoutMs = 1500;
    HttpClient client;
    const HttpResult result =
        client.stream(call, {.onHead = [](const HttpHead&) { return true; }, .onData = [](std::string_view) { return true; }});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.starts_with("速度过低")) << result.error;
    EXPECT_FALSE(result.error.empty());
}

}  // namespace
}  // namespace korvana
