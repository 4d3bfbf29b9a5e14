#pragma once
// What the program and its network helper say to each other over their socket: frames of a
// kind byte, a four-byte length and the payload, the payloads numbers and length-led texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/net/http.h"
#include "platform/net/trust.h"

namespace korvana {

enum class FrameKind : char {
    Request = 'Q',  // program → helper: one request
    Head = 'H',     // helper → program: a streamed answer's head, before its body
    Data = 'D',     // helper → program: a piece of a streamed body
    Result = 'R',   // helper → program: how the request ended (with the body when buffered)
    Verdict = 'V',  // helper → program: a signature check's verdict
};

struct Frame {
    FrameKind kind = FrameKind::Result;
    std::string payload;
};

// The cookies a request takes along: host, name, value.
using CookieEntries = std::vector<std::tuple<std::string, std::string, std::string>>;

struct WireRequest {
    HttpCall call;  // without betweenReads, which stays with the program
    bool buffered = true;
    CookieEntries cookies;
};

std::string encodeRequest(const WireRequest& request);
bool decodeRequest(std::string_view payload, WireRequest& request);
std::string encodeHead(const HttpHead& head);
bool decodeHead(std::string_view payload, HttpHead& head);
std::string encodeResult(const HttpResult& result);
bool decodeResult(std::string_view payload, HttpResult& result);
std::string encodeVerdict(const TrustVerdict& verdict);
bool decodeVerdict(std::string_view payload, TrustVerdict& verdict);

// A frame longer than this is a broken stream: the largest is a buffered body with its head.
inline constexpr std::uint32_t kMaxFramePayload = kMaxBufferedBody + (1u << 20);

enum class ReceiveOutcome { Frame, TimedOut, Closed, Broken };

// Frames over a pair of file descriptors (the two may be one socket). Not owned.
class FrameChannel {
public:
    FrameChannel(int readFd, int writeFd) : readFd_(readFd), writeFd_(writeFd) {}
    // False when the other end is gone. Never raises SIGPIPE.
    bool send(FrameKind kind, std::string_view payload);
    // Waits up to timeoutMs (-1: for good) for bytes; a frame once one is whole.
    ReceiveOutcome receive(Frame& frame, int timeoutMs);

private:
    bool takeFrame(Frame& frame, bool& broken);
    int readFd_;
    int writeFd_;
    std::string buffer_;
};

}  // namespace korvana
