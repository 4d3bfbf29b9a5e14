/*
 * Turns an HttpCall into options on one libcurl easy handle, runs the transfer and makes an
 * HttpResult of the outcome. perform() is stream() with an empty sink, which selects the buffered
 * mode. While curl_easy_perform runs, the callbacks share a Transfer on stream()'s stack: header
 * lines gather in its head, the first body bytes deliver that head, and the bytes go on to the
 * buffer or the sink. The flags that the callbacks leave there are consulted before libcurl's own
 * result code.
 */
#include "platform/net/curl_client.h"

#include <algorithm>
#include <memory>

#include "platform/text/text.h"

namespace korvana {
namespace {

// A line with an empty value counts too: "Accept:" gives an empty but present value, so a caller
// can suppress a header that way.
bool hasHeaderLine(const std::vector<std::string>& lines, std::string_view name) {
    for (const auto& line : lines)
        if (headerLineValue(line, name)) return true;
    return false;
}

std::string errorText(CURLcode code) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "只支持 http 和 https 地址";
        case CURLE_URL_MALFORMAT:
            return "地址无效";
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "找不到服务器";
        case CURLE_COULDNT_CONNECT:
            return "无法连接服务器";
        case CURLE_OPERATION_TIMEDOUT:
            return "服务器长时间没有响应";
        case CURLE_FILESIZE_EXCEEDED:
            return "内容过大";
        case CURLE_TOO_MANY_REDIRECTS:
            return "重定向次数过多";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            return "安全连接失败（证书无法验证）";
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return "连接中断";
        default:
            return std::string("网络错误：") + curl_easy_strerror(code);
    }
}

// Lower-cased like the keys of the cookie store; empty when the address cannot be parsed. With
// CURLU_DEFAULT_SCHEME an address without a scheme still yields its host.
std::string hostOf(const std::string& url) {
    std::string host;
    CURLU* parsed = curl_url();
    if (!parsed) return host;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_DEFAULT_SCHEME) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
            host = asciiLowerCopy(part);
            // curl_url_get hands over a string of its own, which the caller must release with
            // curl_free.
            curl_free(part);
        }
    }
    curl_url_cleanup(parsed);
    return host;
}

// State of one transfer, reached from libcurl's callbacks.
struct Transfer {
    CURL* curl = nullptr;
    const HttpCall* call = nullptr;
    const HttpBodySink* sink = nullptr;
    std::string* buffer = nullptr;  // buffered mode
    HttpHead head;
    bool headDelivered = false;
    bool stoppedBySink = false;
    bool tooLarge = false;

    // Marks the head delivered before asking the sink, so a sink that refuses is not asked again.
    // False means that the sink wants no more.
    bool deliverHead() {
        headDelivered = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &head.status);
        if (sink && sink->onHead && !sink->onHead(head)) {
            stoppedBySink = true;
            return false;
        }
        return true;
    }
};

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) transfer->head.lines.clear();  // a new answer (redirect, 100)
    if (!line.empty()) transfer->head.lines.emplace_back(line);
    // Any other count would make libcurl fail the transfer, so the full size goes back although
    // the line was trimmed.
    return size * count;
}

// Returning 0 for a block of bytes makes libcurl abort with a write error; the flag set beforehand
// tells stream() why. libcurl drops the body of a redirect it follows, so the head delivered here
// is the final answer's.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (!transfer->headDelivered && !transfer->deliverHead()) return 0;
    if (transfer->call->betweenReads) transfer->call->betweenReads();
    if (transfer->buffer) {
        // CURLOPT_MAXFILESIZE_LARGE refuses a size that the server announces; this count also
        // catches a body sent without one. Exactly kMaxBufferedBody bytes still pass.
        if (transfer->buffer->size() + bytes > kMaxBufferedBody) {
            transfer->tooLarge = true;
            return 0;
        }
        transfer->buffer->append(data, bytes);
        return bytes;
    }
    if (transfer->sink && transfer->sink->onData && !transfer->sink->onData(std::string_view(data, bytes))) {
        transfer->stoppedBySink = true;
        return 0;
    }
    return bytes;
}

// libcurl calls this even while nothing arrives, so betweenReads keeps running during a wait. A
// result other than 0 would abort the transfer.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->call->betweenReads) transfer->call->betweenReads();
    return 0;
}

// The scheme is that of the connection used last, so an http address redirected to https counts as
// https. A failed query gives false, and the caller falls back to a more general text.
bool secureConnectionNeverMade(CURL* curl) {
    const char* scheme = nullptr;
    curl_off_t connected = 0;
    return curl_easy_getinfo(curl, CURLINFO_SCHEME, &scheme) == CURLE_OK && scheme &&
           equalsIgnoringCase(scheme, "https") &&
           curl_easy_getinfo(curl, CURLINFO_APPCONNECT_TIME_T, &connected) == CURLE_OK && connected == 0;
}

// Tells the whole-request limit from the low-speed limit, since libcurl reports both as
// CURLE_OPERATION_TIMEDOUT. The time is in microseconds: 30000500 / 1000 = 30000 reaches a
// deadline of 30000 ms. A deadline of 0 means none.
bool pastDeadline(CURL* curl, long deadlineMs) {
    curl_off_t elapsedUs = 0;
    return deadlineMs > 0 && curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &elapsedUs) == CURLE_OK &&
           elapsedUs / 1000 >= deadlineMs;
}

}  // namespace

CurlClient::CurlClient() : curl_(curl_easy_init()) {}

CurlClient::~CurlClient() {
    if (curl_) curl_easy_cleanup(curl_);
}

HttpResult CurlClient::perform(const HttpCall& call) { return stream(call, HttpBodySink{}, nullptr); }

HttpResult CurlClient::stream(const HttpCall& call, const HttpBodySink& sink, bool* stoppedBySink) {
    HttpResult result;
    CURL* curl = curl_;
    if (!curl) {
        result.error = "网络组件无法初始化";
        return result;
    }
    // Clears the last call's options but keeps open connections, so each call starts from defaults
    // and can still reuse a connection.
    curl_easy_reset(curl);
    Transfer transfer;
    transfer.curl = curl;
    transfer.call = &call;
    const bool buffered = !sink.onHead && !sink.onData;
    if (buffered) {
        transfer.buffer = &result.body;
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBufferedBody));
    } else {
        transfer.sink = &sink;
    }

    // Blanks in an address (a player's name) travel as %20.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> address(curl_url(), curl_url_cleanup);
    const std::string url = replaceAll(call.url, " ", "%20");
    // CURLU_NON_SUPPORT_SCHEME lets an address with a foreign scheme parse here, so that the
    // transfer refuses it with the more exact "http and https only" text.
    if (!address || curl_url_set(address.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        result.error = errorText(CURLE_URL_MALFORMAT);
        return result;
    }
    curl_easy_setopt(curl, CURLOPT_CURLU, address.get());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Set apart from the first address, because libcurl's default for redirects admits ftp as
    // well.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, call.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                     call.version == HttpVersion::Http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, call.connectTimeoutMs);
    // A limit of 0 would switch the stall check off; 1 byte per second means that practically
    // nothing arrives.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, std::max(call.minimumSpeed, 1L));
    // libcurl takes whole seconds, so the time is rounded up: 1500 ms gives 2, and 200 ms gives 1
    // rather than 0, which would disable the check.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, (call.stallTimeoutMs + 999) / 1000);
    // A streamed call without a deadline gets 0, no limit, so a long download is bounded only by
    // its speed.
    const long deadlineMs = call.deadlineMs > 0 ? call.deadlineMs : buffered ? kPageRequestDeadlineMs : 0;
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, deadlineMs);
    if (call.receiveBufferSize > 0) curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, call.receiveBufferSize);
    if (!call.agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, call.agent.c_str());
    if (!call.proxy.empty()) {
        const std::string proxy = "http://" + call.proxy;
        // libcurl copies string options, so proxy may go out of scope here.
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    } else if (!call.useSystemProxy) {
        // An empty string also overrides the proxy variables of the environment, which libcurl
        // reads when the option is unset.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    if (call.post) {
        // Must come before COPYPOSTFIELDS, which copies this many bytes; without it the body would
        // end at its first NUL.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, call.body.c_str());
    }

    // Exactly the caller's lines: no default Accept, Expect or form Content-Type of libcurl's own.
    std::vector<std::string> lines = call.headers;
    if (call.sendStoredCookies && !hasHeaderLine(lines, "Cookie")) {
        const std::string cookies = storedCookieLine(hostOf(call.url));
        if (!cookies.empty()) lines.push_back("Cookie: " + cookies);
    }
    // A name with nothing after the colon makes libcurl leave that header out. A caller who gives
    // "Accept: text/html" keeps it, and only "Expect:" and "Content-Type:" are added.
    for (const char* name : {"Accept", "Expect", "Content-Type"})
        if (!hasHeaderLine(lines, name)) lines.push_back(std::string(name) + ":");
    curl_slist* list = nullptr;
    for (const auto& line : lines) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (!grown) break;
        list = grown;
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);

    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (call.betweenReads) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = curl_easy_perform(curl);
    // The handle holds mere pointers to the list and the address, both freed by this call, so they
    // are detached first.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_CURLU, nullptr);
    curl_slist_free_all(list);

    // An answer without a body never reaches onBody. The sink may refuse here too, so
    // stoppedBySink can be set although code is CURLE_OK.
    if (code == CURLE_OK && !transfer.headDelivered) transfer.deliverHead();
    result.head = transfer.head;
    if (stoppedBySink) *stoppedBySink = transfer.stoppedBySink;
    if (transfer.stoppedBySink) {
        result.error = "传输被中止";
    } else if (transfer.tooLarge) {
        result.error = errorText(CURLE_FILESIZE_EXCEEDED);
    } else if (code == CURLE_OPERATION_TIMEDOUT && secureConnectionNeverMade(curl)) {
        // An https address (or a redirect to one) at a port that answers no TLS handshake.
        result.error = "无法建立安全连接（服务器没有完成 TLS 握手）";
    } else if (code == CURLE_OPERATION_TIMEDOUT && call.minimumSpeed > 1 && !pastDeadline(curl, deadlineMs)) {
        result.error = "速度过低（" + std::to_string((call.stallTimeoutMs + 999) / 1000) + " 秒内平均低于 " +
                       std::to_string(call.minimumSpeed) + " 字节/秒）";
    } else if (code != CURLE_OK) {
        result.error = errorText(code);
    } else {
        // Only the transfer is judged: a 404 answer that arrives whole is ok, and the caller must
        // look at head.status.
        result.ok = true;
    }
    // A partial body is never handed out; the head stays.
    if (!result.ok) result.body.clear();
    return result;
}

}  // namespace korvana
