/*
 * Drives httpRequest through its four profiles, Page, Simple, Cookie and Full, against a local
 * server, and compares what the server received with what the caller got back. Each test hands the
 * server a handler that builds a Reply, sends a spec through the client, then reads the recorded
 * requests by index in the order they came. The spec is also an output: Simple and Full write the
 * completed header block back into it, and Full the merged cookies, so several tests read it after
 * the call. Header lines are compared as whole ordered lists, so an added, lost or moved line
 * fails. The last tests check address splitting, cookie merging and the limits of httpPerform
 * directly.
 */
#include "net/http_request.h"

#include <gtest/gtest.h>

#include "net/test_http_server.h"
#include "platform/net/http.h"

namespace korvana {
namespace {

using test::ReceivedRequest;
using test::Reply;
using test::TestHttpServer;

// The status stays at the default of Reply, which reaches the client as 200. Handlers that need
// another status set it on the returned value.
Reply answerWith(std::string body, std::vector<std::string> headers = {}) {
    Reply reply;
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}

// The request lines the profile added, without the ones every client sends (Host).
std::vector<std::string> linesWithoutHost(const ReceivedRequest& request) {
    std::vector<std::string> lines;
    // Order of arrival is kept, because the tests compare the result with an ordered list. A
    // User-Agent line stays in, so its absence can be checked as well.
    for (const auto& line : request.headerLines)
        if (!line.starts_with("Host:")) lines.push_back(line);
    return lines;
}

TEST(PageProfile, SendsAnOldStyleHttp10GetAndReturnsTheBytes) {
    // The length is given because the text starts with a zero byte, and without it the string
    // would be empty. The 12 counts the two escaped bytes, " binary " with its two spaces, and the
    // line end.
    const std::string bytes("\x00\xff binary \r\n", 12);
    TestHttpServer server([&](const ReceivedRequest&) { return answerWith(bytes); });
    HttpRequestSpec spec;
    spec.url = server.url("/notice.txt");
    const HttpResponse response = httpRequest(HttpProfile::Page, spec);
    EXPECT_EQ(response.body, bytes);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The older version sets this profile apart: Simple and Full are expected to send HTTP/1.1.
    EXPECT_EQ(requests[0].version, "HTTP/1.0");
    EXPECT_EQ(requests[0].target, "/notice.txt");
    EXPECT_EQ(requests[0].header("Accept"), "*/*");
    EXPECT_EQ(requests[0].header("User-Agent"), kOldAgent);
}

TEST(PageProfile, AnErrorAnswerOrAnUnreachableServerGivesNoBody) {
    TestHttpServer server([](const ReceivedRequest&) {
        // The 404 carries a body on purpose, so an empty result shows that the profile dropped it,
        // not that nothing was sent.
        Reply reply = answerWith("<h1>missing</h1>");
        reply.status = 404;
        return reply;
    });
    HttpRequestSpec missing;
    missing.url = server.url("/gone");
    EXPECT_EQ(httpRequest(HttpProfile::Page, missing).body, "");
    HttpRequestSpec unreachable;
    // The test counts on nothing listening at port 1, so the connection fails. The caller then
    // sees an empty body, the same as for the 404.
    unreachable.url = "http://127.0.0.1:1/x";
    EXPECT_EQ(httpRequest(HttpProfile::Page, unreachable).body, "");
}

TEST(PageProfile, FollowsRedirects) {
    TestHttpServer server([&](const ReceivedRequest& request) {
        if (request.target == "/old") {
            Reply reply;
            reply.status = 302;
            // The target has no host, so the client must resolve it against the address it asked
            // first.
            reply.headers = {"Location: /new"};
            return reply;
        }
        return answerWith("moved here");
    });
    HttpRequestSpec spec;
    spec.url = server.url("/old");
    EXPECT_EQ(httpRequest(HttpProfile::Page, spec).body, "moved here");
}

TEST(SimpleProfile, CompletesTheHeadersInOrderAndRunsTheMessagePump) {
    TestHttpServer server([](const ReceivedRequest&) { return answerWith(std::string(100000, 'x')); });
    int pumped = 0;
    HttpRequestSpec spec;
    spec.url = server.url("/playerDetail.php?serverName=a");
    // The callback has to run during the request. Its number of calls is left open, so the test
    // asks only for more than zero.
    spec.processPendingMessages = [&] { ++pumped; };
    const HttpResponse response = httpRequest(HttpProfile::Simple, spec);
    EXPECT_EQ(response.body.size(), 100000u);
    EXPECT_GT(pumped, 0);
    EXPECT_TRUE(response.rawHeaders.starts_with("HTTP/1.1 200"));
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.target, "/playerDetail.php?serverName=a");
    const std::string accept =
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
        "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";
    // The caller gave no lines, so all three come from the profile, and the Referer is the
    // requested address itself with its query. No User-Agent line is in the list, so this profile
    // must not send one.
    EXPECT_EQ(linesWithoutHost(request),
              (std::vector<std::string>{accept, "Referer: " + server.url("/playerDetail.php?serverName=a"),
                                        "Accept-Language: zh-cn"}));
    // The completed block is written back to the spec and ends with a line break here, unlike the
    // block that Full leaves.
    EXPECT_EQ(spec.extraHeaders, accept + "\r\nReferer: " + spec.url + "\r\nAccept-Language: zh-cn\r\n");
}

TEST(SimpleProfile, PostAddsTheFormLinesAndKeepsTheCallersOwnLines) {
    TestHttpServer server([](const ReceivedRequest&) { return answerWith("ok"); });
    HttpRequestSpec spec;
    spec.url = server.url("/form");
    spec.method = HttpMethod::Post;
    spec.body = "a=1&b=2";
    // The odd spelling is the point: Simple ignores case when it looks for a header, so these two
    // count as present and are sent as written. Only Accept-Language is then missing from the
    // usual three.
    spec.extraHeaders = "accept: text/plain\r\nREFERER: http://elsewhere/\r\n";
    EXPECT_EQ(httpRequest(HttpProfile::Simple, spec).body, "ok");
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "a=1&b=2");
    // The form lines come after the completed ones. Content-Length is 7, the number of characters
    // in "a=1&b=2".
    EXPECT_EQ(linesWithoutHost(request),
              (std::vector<std::string>{"accept: text/plain", "REFERER: http://elsewhere/", "Accept-Language: zh-cn",
                                        "Content-Type: application/x-www-form-urlencoded", "Content-Length: 7"}));
}

TEST(CookieProfile, AnAddressWithoutSchemeGoesToItsHostPortAndPath) {
    TestHttpServer server([](const ReceivedRequest&) { return answerWith("hi"); });
    HttpRequestSpec spec;
    // The spaces must be trimmed and the missing scheme read as http, while the port has to
    // survive into the Host header.
    spec.url = "  127.0.0.1:" + std::to_string(server.port()) + "/a  ";
    spec.cookies = "k=v; z=9";
    EXPECT_EQ(httpRequest(HttpProfile::Cookie, spec).body, "hi");
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.target, "/a");
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(request.header("User-Agent"), kOldAgent);
    const std::string accept =
        "Accept: image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
        "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";
    const std::vector<std::string> expected{accept, "Referer: " + server.url("/a"), "Accept-Language: zh-cn",
                                            "Cookie: k=v; z=9"};
    // The agent was compared above, so it is taken out here and its place among the lines is not
    // fixed.
    std::vector<std::string> sent;
    for (const auto& line : linesWithoutHost(request))
        if (!line.starts_with("User-Agent:")) sent.push_back(line);
    EXPECT_EQ(sent, expected);
}

TEST(CookieProfile, KeepsReceivedCookiesForTheHostAndConvertsUtf8Bodies) {
    TestHttpServer server([](const ReceivedRequest& request) {
        if (request.target == "/login")
            return answerWith("免费英雄", {"Set-Cookie: session=abc123; path=/", "Set-Cookie: theme=dark"});
        return answerWith("second");
    });
    HttpRequestSpec first;
    first.url = server.url("/login");
    // The body expected back is the same text that the server sent, so with this setting a UTF-8
    // page reaches the caller unharmed.
    first.bodyConversion = BodyConversion::Utf8ToGbk;
    const HttpResponse response = httpRequest(HttpProfile::Cookie, first);
    EXPECT_EQ(response.body, "免费英雄");
    EXPECT_NE(response.rawHeaders.find("Set-Cookie: session=abc123"), std::string::npos);
    // The second spec has no cookies of its own, so whatever the server sees in the Cookie header
    // was kept from the first answer outside both specs.
    HttpRequestSpec second;
    second.url = server.url("/next");
    httpRequest(HttpProfile::Cookie, second);
    // Attributes such as path are dropped and the pairs are joined in the order they were
    // received.
    EXPECT_EQ(server.requests().at(1).header("Cookie"), "session=abc123; theme=dark");
}

TEST(FullProfile, SendsItsAgentAndCompletesTheHeaderBlockInOrder) {
    TestHttpServer server([](const ReceivedRequest&) { return answerWith("限制：0-"); });
    HttpRequestSpec spec;
    spec.url = server.url("/switch");
    httpRequest(HttpProfile::Full, spec);
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.header("User-Agent"), kFullProfileAgent);
    std::vector<std::string> sent;
    for (const auto& line : linesWithoutHost(request))
        if (!line.starts_with("User-Agent:")) sent.push_back(line);
    // The Referer comes before Accept here, the reverse of Simple, and the form Content-Type is
    // sent even for a GET without a body.
    EXPECT_EQ(sent, (std::vector<std::string>{"Referer: " + server.url("/switch"), "Accept: */*",
                                              "Accept-Language: zh-cn",
                                              "Content-Type: application/x-www-form-urlencoded"}));
    // No line break follows the last header, so code that appends to this block must add one
    // first.
    EXPECT_EQ(spec.extraHeaders, "Referer: " + spec.url +
                                     "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: "
                                     "application/x-www-form-urlencoded");
}

TEST(FullProfile, TakesTheAgentFromTheCallersHeadersAndSearchesNamesWithCase) {
    TestHttpServer server([](const ReceivedRequest&) { return answerWith("x"); });
    HttpRequestSpec spec;
    spec.url = server.url("/a");
    // The agent is found whatever its case and trimmed of the spaces on both sides. The other
    // headers are searched with exact case.
    spec.extraHeaders = "user-agent:  MyAgent/2  \r\nreferer: http://r/";
    httpRequest(HttpProfile::Full, spec);
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.header("User-Agent"), "MyAgent/2");
    // "referer:" in lower case does not count as the Referer line.
    EXPECT_NE(spec.extraHeaders.find("\r\nReferer: " + spec.url), std::string::npos);
}

TEST(FullProfile, CollectsReceivedCookiesAndMergesThemIntoThePassedOnes) {
    TestHttpServer server([](const ReceivedRequest&) {
        return answerWith("x", {"Set-Cookie: a=new; Path=/", "Set-Cookie: gone=deleted; Path=/", "Set-Cookie: c=3"});
    });
    HttpRequestSpec spec;
    spec.url = server.url("/c");
    spec.cookies = "a=old; b=2; gone=1";
    const HttpResponse response = httpRequest(HttpProfile::Full, spec);
    // This is the plain collection: attributes are gone, but the pair marked as deleted is still
    // listed.
    EXPECT_EQ(response.receivedCookies, "a=new; gone=deleted; c=3");
    // The request carries the old values, since merging needs the answer.
    EXPECT_EQ(server.requests().at(0).header("Cookie"), "a=old; b=2; gone=1");
    // Received pairs lead: a takes its new value, gone disappears because it was received as
    // "deleted", c is added, and b, which the server did not mention, follows last.
    EXPECT_EQ(spec.cookies, "a=new; c=3; b=2");
}

TEST(FullProfile, NoRedirectStopsAtTheFirstAnswer) {
    TestHttpServer server([](const ReceivedRequest& request) {
        if (request.target == "/from") {
            Reply reply = answerWith("moved");
            reply.status = 302;
            reply.headers = {"Location: /to"};
            return reply;
        }
        return answerWith("arrived");
    });
    HttpRequestSpec follow;
    follow.url = server.url("/from");
    EXPECT_EQ(httpRequest(HttpProfile::Full, follow).body, "arrived");
    HttpRequestSpec stay;
    stay.url = server.url("/from");
    stay.noRedirect = true;
    const HttpResponse response = httpRequest(HttpProfile::Full, stay);
    // The body of the 302 itself is returned, so Full does not blank an answer merely because its
    // status is a redirect.
    EXPECT_EQ(response.body, "moved");
    EXPECT_TRUE(response.rawHeaders.starts_with("HTTP/1.1 302"));
}

TEST(FullProfile, ConvertsUtf8OnlyWhenDeclaredEarlyOrInTheHeaders) {
    // The marker takes 11 bytes in UTF-8 and the spaces 600, so the declaration starts at byte
    // 611, beyond the part of the body that is searched.
    const std::string lateDeclaration = "限制：0-" + std::string(600, ' ') + "charset=utf-8";
    TestHttpServer server([&](const ReceivedRequest& request) {
        if (request.target == "/early") return answerWith("<meta charset=utf-8>限制：0-");
        if (request.target == "/capitals") return answerWith("<meta charset=\"UTF-8\">限制：0-");
        // The body is the same as for the late case, so the header alone must cause the
        // conversion.
        if (request.target == "/header") return answerWith(lateDeclaration, {"Content-Type: text/html; charset=UTF-8"});
        return answerWith(lateDeclaration);
    });
    for (const auto& [path, converted] :
         std::vector<std::pair<std::string, bool>>{
             {"/early", true}, {"/capitals", true}, {"/header", true}, {"/late", false}}) {
        HttpRequestSpec spec;
        spec.url = server.url(path);
        const std::string body = httpRequest(HttpProfile::Full, spec).body;
        // Without a declaration the bytes are read as the local code page, and the marker is lost.
        EXPECT_EQ(body.find("限制：0-") != std::string::npos, converted) << path;
    }
}

TEST(FullProfile, ReadsAnUndeclaredPageInTheLocalCodePage) {
    // The literal is split because 0 is a hex digit and would otherwise be read as part of the
    // \xba escape.
    const std::string gbkBody = "\xcf\xde\xd6\xc6\xa3\xba" "0-";  // 限制：0- in GBK
    TestHttpServer server([&](const ReceivedRequest&) { return answerWith(gbkBody); });
    HttpRequestSpec spec;
    spec.url = server.url("/gbk");
    EXPECT_EQ(httpRequest(HttpProfile::Full, spec).body, "限制：0-");
}

TEST(SplitAddress, FindsHostPortAndPath) {
    struct Case {
        std::string url;
        bool secure;
        std::string host;
        int port;
        std::string path;
    };
    // The rows cover lower-casing of the host, the default port of each scheme, "/" for a missing
    // path and http for a missing scheme. A port that is no number falls back to the default, here
    // 80.
    const std::vector<Case> cases = {
        {"http://Example.TEST/a/b?c=1", false, "example.test", 80, "/a/b?c=1"},
        {"https://example.test", true, "example.test", 443, "/"},
        {"HTTPS://example.test:8443/x", true, "example.test", 8443, "/x"},
        {"example.test/a", false, "example.test", 80, "/a"},
        {"http://example.test:notaport/x", false, "example.test", 80, "/x"},
    };
    for (const auto& c : cases) {
        const AddressParts parts = splitAddress(c.url);
        EXPECT_EQ(parts.secure, c.secure) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
    }
}

TEST(MergeCookies, ReceivedValuesWinDeletedOnesGoAndRepeatsFold) {
    // The first argument holds the received cookies and the second the ones held before. The order
    // matters, since the first wins.
    EXPECT_EQ(mergeCookies("", "a=1; b=2"), "a=1; b=2");
    EXPECT_EQ(mergeCookies("a = 9", "a=1;b=2"), "a=9; b=2");
    // A received "deleted" removes the older x=5 and is not listed itself, so only y remains.
    EXPECT_EQ(mergeCookies("x=deleted; y=1", "x=5"), "y=1");
    EXPECT_EQ(mergeCookies("y=1; y=1", ""), "y=1");
}

TEST(HttpLayer, RefusesBodiesOverSixteenMebibytesAndOtherSchemes) {
    // One byte more than 16,777,216, the smallest body that must be refused. The caller gets no
    // cut-off part of it.
    const std::string huge((16u << 20) + 1, 'x');
    TestHttpServer server([&](const ReceivedRequest&) { return answerWith(huge); });
    HttpCall call;
    call.url = server.url("/huge");
    const HttpResult result = httpPerform(call);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.body.empty());
    HttpCall file;
    file.url = "file:///etc/passwd";
    EXPECT_FALSE(httpPerform(file).ok);
}

TEST(HttpLayer, GivesUpOnAServerThatStallsButWaitsForASlowOne) {
    TestHttpServer server([](const ReceivedRequest& request) {
        Reply reply = answerWith("late");
        // The pauses lie on either side of the limits set below: 3000 ms against a limit of 1000,
        // and 500 ms against 2000.
        reply.delayMs = request.target == "/stall" ? 3000 : 500;
        return reply;
    });
    HttpCall stalled;
    stalled.url = server.url("/stall");
    stalled.stallTimeoutMs = 1000;
    const HttpResult result = httpPerform(stalled);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "服务器长时间没有响应");
    HttpCall slow;
    slow.url = server.url("/slow");
    slow.stallTimeoutMs = 2000;
    EXPECT_EQ(httpPerform(slow).body, "late");
}

}  // namespace
}  // namespace korvana
