#include "platform/net/net_helper.h"

#include <signal.h>
#include <unistd.h>

#include <string_view>

#include "platform/net/authenticode_check.h"
#include "platform/net/curl_client.h"
#include "platform/net/net_wire.h"

namespace korvana {
namespace {

// One request: a streamed body goes on as it comes, its head first; a buffered one with the result.
bool answer(CurlClient& client, FrameChannel& channel, const WireRequest& request) {
    for (const auto& [host, name, value] : request.cookies) storeCookie(host, name, value);
    HttpResult result;
    if (request.buffered) {
        result = client.perform(request.call);
    } else {
        const HttpBodySink sink{
            [&](const HttpHead& head) { return channel.send(FrameKind::Head, encodeHead(head)); },
            [&](std::string_view data) { return channel.send(FrameKind::Data, data); }};
        result = client.stream(request.call, sink);
    }
    return channel.send(FrameKind::Result, encodeResult(result));
}

int serveRequests() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
    CurlClient client;
    FrameChannel channel(STDIN_FILENO, STDOUT_FILENO);
    for (;;) {
        Frame frame;
        if (channel.receive(frame, -1) != ReceiveOutcome::Frame) return 0;
        WireRequest request;
        if (frame.kind != FrameKind::Request || !decodeRequest(frame.payload, request)) return 1;
        if (!answer(client, channel, request)) return 0;
    }
}

int verifyInput(std::string_view systemStore, const char* certificates) {
    const TrustVerdict verdict =
        checkAuthenticode(STDIN_FILENO, TrustAnchors{systemStore == "1", certificates});
    FrameChannel channel(STDIN_FILENO, STDOUT_FILENO);
    return channel.send(FrameKind::Verdict, encodeVerdict(verdict)) ? 0 : 1;
}

}  // namespace

int runNetHelper(int argc, char** argv) {
    // A program that went away shows as a failed write, not as a signal.
    ::signal(SIGPIPE, SIG_IGN);
    if (argc == 4 && std::string_view(argv[1]) == "--verify") return verifyInput(argv[2], argv[3]);
    if (argc == 1) return serveRequests();
    return 2;
}

}  // namespace korvana
