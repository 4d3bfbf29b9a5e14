#include "test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "platform/text/text.h"

namespace korvana::test {
namespace {

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, so the rest goes round again. MSG_NOSIGNAL turns a
        // client that hung up into an error here instead of a SIGPIPE that would end the test
        // program.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

const char* reasonOf(int status) {
    switch (status) {
        case 200: return "OK";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 416: return "Range Not Satisfiable";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// Reads one request from the connection; leftover bytes stay in pending.
std::optional<ReceivedRequest> readRequest(int fd, std::string& pending) {
    char buffer[8192];
    size_t headEnd;
    // pending is searched before the first recv, because the previous read may already have
    // brought in the whole next request.
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        pending.append(buffer, static_cast<size_t>(n));
    }
    ReceivedRequest request;
    const std::string head = pending.substr(0, headEnd);
    // The 4 is the blank line that ends the head; what stays is the start of the body or of the
    // next request.
    pending.erase(0, headEnd + 4);
    size_t lineStart = 0;
    bool first = true;
    // The last header line has no line end of its own: for a head of 14 characters lineEnd becomes
    // 14 and lineStart 16, which ends the loop.
    while (lineStart <= head.size()) {
        size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos) lineEnd = head.size();
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        if (first) {
            // In "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so the target is the 4 characters
            // from 4 on.
            const size_t a = line.find(' ');
            const size_t b = line.rfind(' ');
            request.method = line.substr(0, a);
            request.target = line.substr(a + 1, b - a - 1);
            request.version = line.substr(b + 1);
            first = false;
        } else if (!line.empty()) {
            request.headerLines.push_back(line);
        }
        lineStart = lineEnd + 2;
    }
    // A request without Content-Length counts as having no body.
    const size_t length = std::stoul(request.header("Content-Length").value_or("0"));
    while (pending.size() < length) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        pending.append(buffer, static_cast<size_t>(n));
    }
    request.body = pending.substr(0, length);
    pending.erase(0, length);
    return request;
}

}  // namespace

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
    for (const auto& line : headerLines) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && equalsIgnoringCase(trimBlanks(std::string_view(line).substr(0, colon)), name))
            return std::string(trimBlanks(std::string_view(line).substr(colon + 1)));
    }
    return std::nullopt;
}

std::vector<std::string> ReceivedRequest::headerNames() const {
    std::vector<std::string> names;
    // A name sent twice is listed twice, in the spelling and order of the request, so tests can
    // compare the exact header layout.
    for (const auto& line : headerLines) names.push_back(line.substr(0, line.find(':')));
    return names;
}

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel pick a free port, so test programs running side by side don't
    // collide; getsockname below reads back which one it was.
    address.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listenFd_, 64);
    socklen_t size = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    // Set before the shutdown wakes accept4, since acceptLoop leaves on a failed accept only when
    // it sees this flag.
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptThread_.join();
    ::close(listenFd_);
    // The threads are moved out and joined after the lock is released: serve takes the same mutex
    // at its end, so joining under it would deadlock.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        for (const int fd : connectionFds_) ::shutdown(fd, SHUT_RDWR);
        threads.swap(connectionThreads_);
    }
    for (auto& thread : threads) thread.join();
}

std::string TestHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<ReceivedRequest> TestHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TestHttpServer::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void TestHttpServer::acceptLoop() {
    int connection = 0;
    while (!stopping_) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_) return;
            continue;
        }
        // The socket is listed before its thread starts and under the same lock, so serve finds it
        // there when it removes it.
        std::lock_guard lock(mutex_);
        connectionFds_.push_back(fd);
        connectionThreads_.emplace_back([this, fd, number = ++connection] { serve(fd, number); });
    }
}

Reply TestHttpServer::answer(const ReceivedRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // The handler is copied and called outside the lock, so a slow one doesn't hold up other
        // connections and it may itself call requests() or setHandler().
        handler = handler_;
    }
    return handler(request);
}

bool TestHttpServer::sendBody(int fd, std::string_view body, int trickleMs) {
    if (trickleMs <= 0) return sendAll(fd, body);
    // The flag is checked before each byte, so the destructor waits for about one pause at most,
    // not for the whole body.
    for (size_t i = 0; i < body.size() && !stopping_; ++i) {
        if (!sendAll(fd, body.substr(i, 1))) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(trickleMs));
    }
    return !stopping_;
}

void TestHttpServer::serve(int fd, int connection) {
    std::string pending;
    while (!stopping_) {
        auto request = readRequest(fd, pending);
        if (!request) break;
        // Set before answer(), which copies the request into the log.
        request->connection = connection;
        const Reply reply = answer(*request);
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        // Without a length, the client can tell the end of the body only by the close; with
        // sendOnly, the close is what shows it that the body was cut short.
        const bool closeAfter = !reply.sendLength || reply.sendOnly || request->version == "HTTP/1.0" ||
                                equalsIgnoringCase(request->header("Connection").value_or(""), "close");
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) + "\r\n";
        for (const auto& line : reply.headers) head += line + "\r\n";
        // The whole size is announced even with sendOnly: a body of 100 bytes with sendOnly 10
        // promises 100 and sends 10.
        if (reply.sendLength) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        if (closeAfter) head += "Connection: close\r\n";
        head += "\r\n";
        const std::string_view body =
            std::string_view(reply.body).substr(0, reply.sendOnly.value_or(reply.body.size()));
        const bool headOnly = request->method == "HEAD";
        if (!sendAll(fd, head)) break;
        if (!headOnly && !sendBody(fd, body, reply.trickleMs)) break;
        if (closeAfter) break;
    }
    ::shutdown(fd, SHUT_RDWR);
    // Removal and close happen under one lock: once closed, the number can be given to a new
    // connection, and the destructor must not find the old entry for it.
    std::lock_guard lock(mutex_);
    connectionFds_.erase(std::remove(connectionFds_.begin(), connectionFds_.end(), fd), connectionFds_.end());
    ::close(fd);
}

std::optional<std::pair<long long, long long>> requestedRange(const ReceivedRequest& request) {
    const auto range = request.header("Range");
    if (!range || !range->starts_with("bytes=")) return std::nullopt;
    const size_t dash = range->find('-');
    if (dash == std::string::npos) return std::nullopt;
    return std::make_pair(std::stoll(range->substr(6, dash - 6)), std::stoll(range->substr(dash + 1)));
}

Reply serveContent(const std::string& content, const ReceivedRequest& request) {
    Reply reply;
    const auto range = requestedRange(request);
    if (!range) {
        reply.body = content;
        return reply;
    }
    const long long size = static_cast<long long>(content.size());
    const long long first = range->first;
    const long long last = std::min(range->second, size - 1);
    // Empty content has size 0, so every range starting at 0 or later ends here with 416.
    if (first >= size || last < first) {
        reply.status = 416;
        reply.headers.push_back("Content-Range: bytes */" + std::to_string(size));
        return reply;
    }
    reply.status = 206;
    reply.headers.push_back("Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                            std::to_string(size));
    // For 10 bytes of content and "bytes=4-99", last is 9, the header says "bytes 4-9/10" and 6
    // bytes are sent.
    reply.body = content.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
    return reply;
}

std::string randomBytes(size_t size) {
    std::mt19937 generator(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

}  // namespace korvana::test
