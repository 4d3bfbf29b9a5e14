#include "platform/net/net_wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <concepts>
#include <cstring>
#include <type_traits>

namespace korvana {
namespace {

// Each message's fields are listed once, in fieldsOf, for both directions: WireWriter writes
// what it is given, WireReader fills what it is given, so the two cannot drift apart.
class WireWriter {
public:
    void number(std::int64_t value) {
        for (int i = 0; i < 8; ++i) bytes_ += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xff);
    }
    void flag(bool value) { number(std::int64_t{value}); }
    void text(std::string_view value) {
        number(static_cast<std::int64_t>(value.size()));
        bytes_ += value;
    }
    template <typename T, typename Each>
    void list(const std::vector<T>& values, Each each) {
        number(static_cast<std::int64_t>(values.size()));
        for (const T& value : values) each(*this, value);
    }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Reads what WireWriter wrote; any read past the end or of a bad length fails the whole decode.
class WireReader {
public:
    explicit WireReader(std::string_view bytes) : rest_(bytes) {}
    void number(std::int64_t& value) {
        if (rest_.size() < 8) return fail();
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t{static_cast<unsigned char>(rest_[i])} << (8 * i);
        rest_.remove_prefix(8);
        value = static_cast<std::int64_t>(bits);
    }
    void flag(bool& value) {
        std::int64_t wide = 0;
        number(wide);
        value = wide != 0;
    }
    void text(std::string& value) {
        std::int64_t size = 0;
        number(size);
        if (size < 0 || static_cast<std::uint64_t>(size) > rest_.size()) return fail();
        value.assign(rest_.substr(0, static_cast<size_t>(size)));
        rest_.remove_prefix(static_cast<size_t>(size));
    }
    template <typename T, typename Each>
    void list(std::vector<T>& values, Each each) {
        std::int64_t count = 0;
        number(count);
        // Each element takes at least one eight-byte number.
        if (count < 0 || static_cast<std::uint64_t>(count) > rest_.size() / 8) return fail();
        values.assign(static_cast<size_t>(count), T{});
        for (T& value : values) each(*this, value);
    }
    bool whole() const { return !failed_ && rest_.empty(); }

private:
    void fail() {
        failed_ = true;
        rest_ = {};
    }
    std::string_view rest_;
    bool failed_ = false;
};

// A message of that type, to be read (T) or written (const T).
template <typename T, typename Message>
concept Side = std::same_as<std::remove_const_t<T>, Message>;

constexpr auto textOf = [](auto& wire, auto& text) { wire.text(text); };

template <typename Wire, Side<HttpHead> Head>
void fieldsOf(Wire& wire, Head& head) {
    wire.number(head.status);
    wire.list(head.lines, textOf);
}

template <typename Wire, Side<WireRequest> Request>
void fieldsOf(Wire& wire, Request& request) {
    auto& call = request.call;
    bool oldStyle = call.version == HttpVersion::Http10;
    wire.text(call.url);
    wire.flag(call.post);
    wire.text(call.body);
    wire.flag(oldStyle);
    wire.text(call.agent);
    wire.list(call.headers, textOf);
    wire.text(call.proxy);
    wire.flag(call.useSystemProxy);
    wire.flag(call.followRedirects);
    wire.flag(call.sendStoredCookies);
    wire.number(call.connectTimeoutMs);
    wire.number(call.stallTimeoutMs);
    wire.number(call.minimumSpeed);
    wire.number(call.deadlineMs);
    wire.number(call.receiveBufferSize);
    wire.flag(request.buffered);
    wire.list(request.cookies, [](auto& w, auto& cookie) {
        w.text(std::get<0>(cookie));
        w.text(std::get<1>(cookie));
        w.text(std::get<2>(cookie));
    });
    if constexpr (!std::is_const_v<Request>) call.version = oldStyle ? HttpVersion::Http10 : HttpVersion::Http11;
}

template <typename Wire, Side<HttpResult> Result>
void fieldsOf(Wire& wire, Result& result) {
    wire.flag(result.ok);
    wire.text(result.error);
    fieldsOf(wire, result.head);
    wire.text(result.body);
}

template <typename Wire, Side<TrustVerdict> Verdict>
void fieldsOf(Wire& wire, Verdict& verdict) {
    wire.flag(verdict.valid);
    wire.text(verdict.reason);
}

template <typename Message>
std::string encode(const Message& message) {
    WireWriter out;
    fieldsOf(out, message);
    return out.take();
}

template <typename Message>
bool decode(std::string_view payload, Message& message) {
    WireReader in(payload);
    fieldsOf(in, message);
    return in.whole();
}

constexpr size_t kFrameHeader = 5;

}  // namespace

std::string encodeRequest(const WireRequest& request) { return encode(request); }
bool decodeRequest(std::string_view payload, WireRequest& request) { return decode(payload, request); }
std::string encodeHead(const HttpHead& head) { return encode(head); }
bool decodeHead(std::string_view payload, HttpHead& head) { return decode(payload, head); }
std::string encodeResult(const HttpResult& result) { return encode(result); }
bool decodeResult(std::string_view payload, HttpResult& result) { return decode(payload, result); }
std::string encodeVerdict(const TrustVerdict& verdict) { return encode(verdict); }
bool decodeVerdict(std::string_view payload, TrustVerdict& verdict) { return decode(payload, verdict); }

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
