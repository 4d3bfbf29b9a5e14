#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the network tests: records every request as it
// arrived and answers through a handler, with ways to misbehave (short bodies, no length,
// delays, ignored ranges).
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace korvana::test {

struct ReceivedRequest {
    std::string method;
    std::string target;   // path and query
    std::string version;  // "HTTP/1.0" or "HTTP/1.1"
    std::vector<std::string> headerLines;  // as sent, in order
    std::string body;
    int connection = 0;   // number of the connection it came on, from 1
    // The value of the first header of that name (case ignored), trimmed; nullopt when missing.
    std::optional<std::string> header(std::string_view name) const;
    std::vector<std::string> headerNames() const;
};

struct Reply {
    int status = 200;
    std::vector<std::string> headers;  // extra lines "Name: value"
    std::string body;
    bool sendLength = true;             // Content-Length of the whole body
    std::optional<size_t> sendOnly;     // send only this many body bytes, then close
    int delayMs = 0;                    // wait before answering
    int trickleMs = 0;                  // send the body a byte at a time, this long apart
};

class TestHttpServer {
public:
    using Handler = std::function<Reply(const ReceivedRequest&)>;
    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(std::string_view path) const;  // "http://127.0.0.1:PORT" + path
    std::vector<ReceivedRequest> requests() const;
    void setHandler(Handler handler);

private:
    void acceptLoop();
    void serve(int fd, int connection);
    bool sendBody(int fd, std::string_view body, int trickleMs);
    Reply answer(const ReceivedRequest& request);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<ReceivedRequest> requests_;
    std::vector<int> connectionFds_;
    std::vector<std::thread> connectionThreads_;
    std::thread acceptThread_;
};

// Serves content as a file server does: a "Range: bytes=a-b" request gets 206 with
// Content-Range (b clamped to the last byte), anything else 200 with the whole content.
Reply serveContent(const std::string& content, const ReceivedRequest& request);
// Bytes of no pattern that a shifted or dropped piece would keep, the same for the same size.
std::string randomBytes(size_t size);

// The range "a-b" of a request's Range header, as numbers; nullopt without one.
std::optional<std::pair<long long, long long>> requestedRange(const ReceivedRequest& request);

}  // namespace korvana::test
