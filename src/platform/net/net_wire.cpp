#include "platform/net/net_wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvana {
namespace {

class WireWriter {
public:
    void number(std::int64_t value) {
        for (int i = 0; i < 8; ++i) bytes_ += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xff);
    }
    void text(std::string_view value) {
        number(static_cast<std::int64_t>(value.size()));
        bytes_ += value;
    }
    void texts(const std::vector<std::string>& values) {
        number(static_cast<std::int64_t>(values.size()));
        for (const auto& value : values) text(value);
    }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Reads what WireWriter wrote; any read past the end or of a bad length fails the whole decode.
class WireReader {
public:
    explicit WireReader(std::string_view bytes) : rest_(bytes) {}
    std::int64_t number() {
        if (rest_.size() < 8) return fail();
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value |= std::uint64_t{static_cast<unsigned char>(rest_[i])} << (8 * i);
        rest_.remove_prefix(8);
        return static_cast<std::int64_t>(value);
    }
    std::string text() {
        const std::int64_t size = number();
        if (size < 0 || static_cast<std::uint64_t>(size) > rest_.size()) return fail(), std::string();
        std::string value(rest_.substr(0, static_cast<size_t>(size)));
        rest_.remove_prefix(static_cast<size_t>(size));
        return value;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> values;
        const std::int64_t count = number();
        // Each text takes at least its eight-byte length.
        if (count < 0 || static_cast<std::uint64_t>(count) > rest_.size() / 8) return fail(), values;
        for (std::int64_t i = 0; i < count && !failed_; ++i) values.push_back(text());
        return values;
    }
    bool flag() { return number() != 0; }
    bool whole() const { return !failed_ && rest_.empty(); }

private:
    std::int64_t fail() {
        failed_ = true;
        rest_ = {};
        return 0;
    }
    std::string_view rest_;
    bool failed_ = false;
};

void writeHead(WireWriter& out, const HttpHead& head) {
    out.number(head.status);
    out.texts(head.lines);
}

void readHead(WireReader& in, HttpHead& head) {
    head.status = static_cast<long>(in.number());
    head.lines = in.texts();
}

constexpr size_t kFrameHeader = 5;

}  // namespace

std::string encodeRequest(const WireRequest& request) {
    const HttpCall& call = request.call;
    WireWriter out;
    out.text(call.url);
    out.number(call.post);
    out.text(call.body);
    out.number(call.version == HttpVersion::Http10 ? 10 : 11);
    out.text(call.agent);
    out.texts(call.headers);
    out.text(call.proxy);
    out.number(call.useSystemProxy);
    out.number(call.followRedirects);
    out.number(call.sendStoredCookies);
    out.number(call.connectTimeoutMs);
    out.number(call.stallTimeoutMs);
    out.number(call.minimumSpeed);
    out.number(call.deadlineMs);
    out.number(call.receiveBufferSize);
    out.number(request.buffered);
    out.number(static_cast<std::int64_t>(request.cookies.size()));
    for (const auto& [host, name, value] : request.cookies) {
        out.text(host);
        out.text(name);
        out.text(value);
    }
    return out.take();
}

bool decodeRequest(std::string_view payload, WireRequest& request) {
    WireReader in(payload);
    HttpCall& call = request.call;
    call.url = in.text();
    call.post = in.flag();
    call.body = in.text();
    call.version = in.number() == 10 ? HttpVersion::Http10 : HttpVersion::Http11;
    call.agent = in.text();
    call.headers = in.texts();
    call.proxy = in.text();
    call.useSystemProxy = in.flag();
    call.followRedirects = in.flag();
    call.sendStoredCookies = in.flag();
    call.connectTimeoutMs = static_cast<long>(in.number());
    call.stallTimeoutMs = static_cast<long>(in.number());
    call.minimumSpeed = static_cast<long>(in.number());
    call.deadlineMs = static_cast<long>(in.number());
    call.receiveBufferSize = static_cast<long>(in.number());
    request.buffered = in.flag();
    request.cookies.clear();
    const std::int64_t cookies = in.number();
    for (std::int64_t i = 0; i < cookies && !in.whole(); ++i) {
        std::string host = in.text(), name = in.text(), value = in.text();
        request.cookies.emplace_back(std::move(host), std::move(name), std::move(value));
    }
    return in.whole() && static_cast<std::int64_t>(request.cookies.size()) == cookies;
}

std::string encodeHead(const HttpHead& head) {
    WireWriter out;
    writeHead(out, head);
    return out.take();
}

bool decodeHead(std::string_view payload, HttpHead& head) {
    WireReader in(payload);
    readHead(in, head);
    return in.whole();
}

std::string encodeResult(const HttpResult& result) {
    WireWriter out;
    out.number(result.ok);
    out.text(result.error);
    writeHead(out, result.head);
    out.text(result.body);
    return out.take();
}

bool decodeResult(std::string_view payload, HttpResult& result) {
    WireReader in(payload);
    result.ok = in.flag();
    result.error = in.text();
    readHead(in, result.head);
    result.body = in.text();
    return in.whole();
}

std::string encodeVerdict(const TrustVerdict& verdict) {
    WireWriter out;
    out.number(verdict.valid);
    out.text(verdict.reason);
    return out.take();
}

bool decodeVerdict(std::string_view payload, TrustVerdict& verdict) {
    WireReader in(payload);
    verdict.valid = in.flag();
    verdict.reason = in.text();
    return in.whole();
}

bool FrameChannel::send(FrameKind kind, std::string_view payload) {
    std::string bytes(kFrameHeader, '\0');
    bytes[0] = static_cast<char>(kind);
    const auto size = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) bytes[1 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    bytes += payload;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const ssize_t sent = ::send(writeFd_, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        rest.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool FrameChannel::takeFrame(Frame& frame, bool& broken) {
    if (buffer_.size() < kFrameHeader) return false;
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= std::uint32_t{static_cast<unsigned char>(buffer_[1 + i])} << (8 * i);
    if (size > kMaxFramePayload) {
        broken = true;
        return false;
    }
    if (buffer_.size() < kFrameHeader + size) return false;
    frame.kind = static_cast<FrameKind>(buffer_[0]);
    frame.payload.assign(buffer_, kFrameHeader, size);
    buffer_.erase(0, kFrameHeader + size);
    return true;
}

ReceiveOutcome FrameChannel::receive(Frame& frame, int timeoutMs) {
    bool broken = false;
    while (!takeFrame(frame, broken)) {
        if (broken) return ReceiveOutcome::Broken;
        pollfd ready{readFd_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, timeoutMs);
        if (polled < 0 && errno == EINTR) continue;
        if (polled < 0) return ReceiveOutcome::Broken;
        if (polled == 0) return ReceiveOutcome::TimedOut;
        char chunk[64 * 1024];
        const ssize_t got = ::read(readFd_, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) return ReceiveOutcome::Broken;
        if (got == 0) return ReceiveOutcome::Closed;
        buffer_.append(chunk, static_cast<size_t>(got));
    }
    return ReceiveOutcome::Frame;
}

}  // namespace korvana
