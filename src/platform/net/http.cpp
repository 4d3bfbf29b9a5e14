/*
 * Sends requests to a helper process over a frame channel, and keeps this process's cookies.
 * HttpClient::stream encodes the call with the stored cookies, then reads frames until a Result
 * ends the request; Head and Data frames go to the sink on the way. A helper that finishes a
 * request stays for the next, while a broken, silent or stopped one is dropped and the next
 * request starts another. The cookie functions share one store behind a mutex.
 */
#include "platform/net/http.h"

#include <chrono>
#include <map>
#include <mutex>

#include "platform/net/net_helper_process.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

struct CookieStore {
    std::mutex mutex;
    // Keys are lower-cased host names; each host's cookies keep the order in which their names
    // were first stored.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> byHost;
};

CookieStore& cookieStore() {
    static CookieStore store;
    return store;
}

// The helper picks the host's cookies out itself: it parses the address as libcurl does.
CookieEntries storedCookies() {
    auto& store = cookieStore();
    std::lock_guard lock(store.mutex);
    CookieEntries entries;
    for (const auto& [host, cookies] : store.byHost)
        for (const auto& [name, value] : cookies) entries.emplace_back(host, name, value);
    return entries;
}

// How long a helper may send nothing before it counts as hung: libcurl ends every request
// that long silent by itself, through its connect, speed and whole-request limits.
std::chrono::milliseconds silenceLimit(const HttpCall& call, bool buffered) {
    const long deadline = call.deadlineMs > 0 ? call.deadlineMs : buffered ? kPageRequestDeadlineMs : 0;
    // The extra 10 seconds let the helper report its own timeout first. With no deadline, 10000 ms
    // to connect and 20000 ms of stall, the limit is 40000 ms.
    return std::chrono::milliseconds(std::max(deadline, call.connectTimeoutMs + call.stallTimeoutMs) + 10000);
}

// betweenReads runs at least this often while a request waits for its helper.
constexpr int kBetweenReadsMs = 50;

}  // namespace

// Splits at the first colon, so a value may contain more of them. The result is a view into line
// and must not outlive it.
std::optional<std::string_view> headerLineValue(std::string_view line, std::string_view name) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || !equalsIgnoringCase(trimBlanks(line.substr(0, colon)), name))
        return std::nullopt;
    return trimBlanks(line.substr(colon + 1));
}

std::string HttpHead::rawBlock() const {
    std::string block;
    for (const auto& line : lines) {
        if (!block.empty()) block += "\r\n";
        block += line;
    }
    return block;
}

std::string HttpHead::header(std::string_view name) const {
    for (size_t i = 1; i < lines.size(); ++i)
        if (const auto value = headerLineValue(lines[i], name)) return std::string(*value);
    return {};
}

struct HttpClient::Impl {
    // Started by the first request and kept for the next, with its connection.
    std::unique_ptr<NetHelperProcess> helper;
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

HttpResult HttpClient::perform(const HttpCall& call) { return stream(call, HttpBodySink{}, nullptr); }

HttpResult HttpClient::stream(const HttpCall& call, const HttpBodySink& sink, bool* stoppedBySink) {
    using Clock = std::chrono::steady_clock;
    if (stoppedBySink) *stoppedBySink = false;
    HttpResult result;
    WireRequest request{call, !sink.onHead && !sink.onData, {}};
    // The callback belongs to this process and is run by the loop below, so the copy for the
    // helper goes without it.
    request.call.betweenReads = nullptr;
    if (call.sendStoredCookies) request.cookies = storedCookies();
    if (!impl_->helper) {
        impl_->helper = NetHelperProcess::start({}, -1, result.error);
        if (!impl_->helper) return result;
    }
    // A helper that ends, breaks its stream or is stopped is not used again.
    const auto endHelper = [&](std::string error) {
        impl_->helper.reset();
        result.ok = false;
        result.error = std::move(error);
        result.body.clear();
        return result;
    };
    FrameChannel& channel = impl_->helper->channel();
    if (!channel.send(FrameKind::Request, encodeRequest(request))) return endHelper(kNetHelperEnded);
    const auto limit = silenceLimit(call, request.buffered);
    auto lastHeard = Clock::now();
    for (;;) {
        Frame frame;
        // A timeout here only means that no frame has come yet; the short wait keeps betweenReads
        // running, the long one merely wakes to check the silence limit.
        const ReceiveOutcome outcome = channel.receive(frame, call.betweenReads ? kBetweenReadsMs : 1000);
        if (call.betweenReads) call.betweenReads();
        if (outcome == ReceiveOutcome::TimedOut) {
            if (Clock::now() - lastHeard > limit) return endHelper("网络组件没有响应");
            continue;
        }
        if (outcome != ReceiveOutcome::Frame) return endHelper(kNetHelperEnded);
        // Each frame restarts the count, so the limit measures silence and not the length of a
        // download.
        lastHeard = Clock::now();
        bool goOn = true;
        if (frame.kind == FrameKind::Result) {
            if (!decodeResult(frame.payload, result)) return endHelper(kNetHelperEnded);
            // The one way out of this loop that keeps the helper for the next request.
            return result;
        } else if (frame.kind == FrameKind::Head && !request.buffered) {
            if (!decodeHead(frame.payload, result.head)) return endHelper(kNetHelperEnded);
            goOn = !sink.onHead || sink.onHead(result.head);
        } else if (frame.kind == FrameKind::Data && !request.buffered) {
            goOn = !sink.onData || sink.onData(frame.payload);
        } else {
            // A Head or Data frame in answer to a buffered request breaks the protocol just as an
            // unknown kind does.
            return endHelper(kNetHelperEnded);
        }
        if (!goOn) {
            if (stoppedBySink) *stoppedBySink = true;
            // Frames of the stopped answer could still be under way and would be taken for the
            // next request's, so the helper goes too.
            return endHelper("传输被中止");
        }
    }
}

// The client, and its helper with it, lasts for this one call; keep an HttpClient to reuse a
// connection.
HttpResult httpPerform(const HttpCall& call) {
    HttpClient client;
    return client.perform(call);
}

// Hosts match in any case, cookie names only exactly. A known name gets the new value and keeps
// its place.
void storeCookie(std::string_view host, std::string_view name, std::string_view value) {
    auto& store = cookieStore();
    std::lock_guard lock(store.mutex);
    auto& cookies = store.byHost[asciiLowerCopy(host)];
    for (auto& [storedName, storedValue] : cookies) {
        if (storedName == name) {
            storedValue = value;
            return;
        }
    }
    cookies.emplace_back(name, value);
}

std::string storedCookieLine(std::string_view host) {
    auto& store = cookieStore();
    std::lock_guard lock(store.mutex);
    std::string line;
    // find, unlike the index operator, adds no empty entry for an unknown host.
    const auto found = store.byHost.find(asciiLowerCopy(host));
    if (found == store.byHost.end()) return line;
    for (const auto& [name, value] : found->second) {
        if (!line.empty()) line += "; ";
        line += name + "=" + value;
    }
    return line;
}

}  // namespace korvana
