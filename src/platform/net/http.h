#pragma once
// platform/net owns HTTP(S) requests (libcurl) and judging signed Windows programs (OpenSSL).
// It never accepts an unverified certificate or a non-http(s) address, and never runs its fetches.
// Both run in the network helper program (korvana-net), a child of the process that asks.
//
// HTTP and HTTPS requests on libcurl. Only http:// and https:// addresses are accepted (also
// after a redirect), certificates are verified, and every request has bounded time-outs.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

enum class HttpVersion { Http10, Http11 };

inline constexpr long kDefaultConnectTimeoutMs = 10000;
inline constexpr long kDefaultStallTimeoutMs = 30000;
// A page (any buffered request) is over within this time, however slowly the server trickles.
inline constexpr long kPageRequestDeadlineMs = 60000;
// A streamed download slower than this on average over the window fails.
inline constexpr long kDownloadMinimumSpeed = 1024;  // bytes per second
inline constexpr long kDownloadSpeedWindowMs = 30000;
inline constexpr size_t kMaxBufferedBody = 16u << 20;  // bodies kept in memory

struct HttpCall {
    std::string url;
    bool post = false;
    std::string body;  // sent with POST
    HttpVersion version = HttpVersion::Http11;
    std::string agent;                // empty: no User-Agent line
    std::vector<std::string> headers; // "Name: value" lines, sent in this order
    std::string proxy;                // host:port of an HTTP proxy; empty: direct
    bool useSystemProxy = false;      // take the proxy from the environment instead
    bool followRedirects = true;
    bool sendStoredCookies = false;   // add the process cookie store's cookies for the host
    long connectTimeoutMs = kDefaultConnectTimeoutMs;
    long stallTimeoutMs = kDefaultStallTimeoutMs;  // under minimumSpeed for this long fails it
    long minimumSpeed = 1;                         // bytes per second, averaged over stallTimeoutMs
    long deadlineMs = 0;  // the whole request; 0: kPageRequestDeadlineMs when buffered, else none
    long receiveBufferSize = 0;       // 0: libcurl's default
    // Called between reads, and at least every 50 ms while the request waits; lets a window
    // thread handle its pending messages.
    std::function<void()> betweenReads;
};

// The final answer's status line and header lines.
struct HttpHead {
    long status = 0;
    std::vector<std::string> lines;  // status line first, without line ends
    std::string rawBlock() const;    // the lines joined by "\r\n"
    // Value of the first header of that name (case ignored), trimmed; empty when missing.
    std::string header(std::string_view name) const;
};

struct HttpResult {
    bool ok = false;    // the exchange completed (any status)
    std::string error;  // why not, in Chinese
    HttpHead head;
    std::string body;   // only for buffered requests
};

// Receives a streamed body. onHead runs once before the first byte (and also for an empty
// body); returning false from either callback stops the transfer.
struct HttpBodySink {
    std::function<bool(const HttpHead&)> onHead;
    std::function<bool(std::string_view)> onData;
};

// One connection cache (one helper process, started by the first request); use one per
// thread. Requests through the same client may reuse their connection.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Buffers the body; bodies over kMaxBufferedBody fail the request.
    HttpResult perform(const HttpCall& call);
    // Streams the body to sink. A transfer the sink stopped is ok = false with stoppedBySink.
    HttpResult stream(const HttpCall& call, const HttpBodySink& sink, bool* stoppedBySink = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Buffered request on a fresh client.
HttpResult httpPerform(const HttpCall& call);

// The trimmed value of a "Name: value" line whose name is name (case ignored).
std::optional<std::string_view> headerLineValue(std::string_view line, std::string_view name);

// The process-wide cookie store, by host (lower case).
void storeCookie(std::string_view host, std::string_view name, std::string_view value);
std::string storedCookieLine(std::string_view host);  // "a=1; b=2", empty when none

}  // namespace korvana
