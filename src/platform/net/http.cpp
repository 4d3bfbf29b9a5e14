#include "platform/net/http.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/net/curl_library.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

// Every use below follows a client that has a handle, so the library is loaded.
const CurlLibrary& curlApi() { return *curlLibrary(); }

// The trimmed value of a "Name: value" line whose name is name (case ignored).
std::optional<std::string_view> valueIfNamed(std::string_view line, std::string_view name) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || !equalsIgnoringCase(trimBlanks(line.substr(0, colon)), name))
        return std::nullopt;
    return trimBlanks(line.substr(colon + 1));
}

bool hasHeaderLine(const std::vector<std::string>& lines, std::string_view name) {
    for (const auto& line : lines)
        if (valueIfNamed(line, name)) return true;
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
            return std::string("网络错误：") + curlApi().easy_strerror(code);
    }
}

std::string hostOf(const std::string& url) {
    std::string host;
    CURLU* parsed = curlApi().url();
    if (!parsed) return host;
    if (curlApi().url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_DEFAULT_SCHEME) == CURLUE_OK) {
        char* part = nullptr;
        if (curlApi().url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
            host = asciiLowerCopy(part);
            curlApi().free(part);
        }
    }
    curlApi().url_cleanup(parsed);
    return host;
}

struct CookieStore {
    std::mutex mutex;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> byHost;
};

CookieStore& cookieStore() {
    static CookieStore store;
    return store;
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

    bool deliverHead() {
        headDelivered = true;
        curlApi().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &head.status);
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
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (!transfer->headDelivered && !transfer->deliverHead()) return 0;
    if (transfer->call->betweenReads) transfer->call->betweenReads();
    if (transfer->buffer) {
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

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->call->betweenReads) transfer->call->betweenReads();
    return 0;
}

bool secureConnectionNeverMade(CURL* curl) {
    const char* scheme = nullptr;
    curl_off_t connected = 0;
    return curlApi().easy_getinfo(curl, CURLINFO_SCHEME, &scheme) == CURLE_OK && scheme &&
           equalsIgnoringCase(scheme, "https") &&
           curlApi().easy_getinfo(curl, CURLINFO_APPCONNECT_TIME_T, &connected) == CURLE_OK && connected == 0;
}

bool pastDeadline(CURL* curl, long deadlineMs) {
    curl_off_t elapsedUs = 0;
    return deadlineMs > 0 && curlApi().easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &elapsedUs) == CURLE_OK &&
           elapsedUs / 1000 >= deadlineMs;
}

}  // namespace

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
        if (const auto value = valueIfNamed(lines[i], name)) return std::string(*value);
    return {};
}

struct HttpClient::Impl {
    CURL* curl = nullptr;
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    if (curlLibrary()) impl_->curl = curlApi().easy_init();
}

HttpClient::~HttpClient() {
    if (impl_->curl) curlApi().easy_cleanup(impl_->curl);
}

HttpResult HttpClient::perform(const HttpCall& call) { return stream(call, HttpBodySink{}, nullptr); }

HttpResult HttpClient::stream(const HttpCall& call, const HttpBodySink& sink, bool* stoppedBySink) {
    HttpResult result;
    CURL* curl = impl_->curl;
    if (!curl) {
        result.error = "网络组件无法初始化";
        return result;
    }
    curlApi().easy_reset(curl);
    Transfer transfer;
    transfer.curl = curl;
    transfer.call = &call;
    const bool buffered = !sink.onHead && !sink.onData;
    if (buffered) {
        transfer.buffer = &result.body;
        curlApi().easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBufferedBody));
    } else {
        transfer.sink = &sink;
    }

    // Blanks in an address (a player's name) travel as %20.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> address(curlApi().url(), curlApi().url_cleanup);
    const std::string url = replaceAll(call.url, " ", "%20");
    if (!address || curlApi().url_set(address.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        result.error = errorText(CURLE_URL_MALFORMAT);
        return result;
    }
    curlApi().easy_setopt(curl, CURLOPT_CURLU, address.get());
    curlApi().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curlApi().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curlApi().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, call.followRedirects ? 1L : 0L);
    curlApi().easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curlApi().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curlApi().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curlApi().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curlApi().easy_setopt(curl, CURLOPT_HTTP_VERSION,
                     call.version == HttpVersion::Http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curlApi().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, call.connectTimeoutMs);
    curlApi().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, std::max(call.minimumSpeed, 1L));
    curlApi().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, (call.stallTimeoutMs + 999) / 1000);
    const long deadlineMs = call.deadlineMs > 0 ? call.deadlineMs : buffered ? kPageRequestDeadlineMs : 0;
    curlApi().easy_setopt(curl, CURLOPT_TIMEOUT_MS, deadlineMs);
    if (call.receiveBufferSize > 0) curlApi().easy_setopt(curl, CURLOPT_BUFFERSIZE, call.receiveBufferSize);
    if (!call.agent.empty()) curlApi().easy_setopt(curl, CURLOPT_USERAGENT, call.agent.c_str());
    if (!call.proxy.empty()) {
        const std::string proxy = "http://" + call.proxy;
        curlApi().easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    } else if (!call.useSystemProxy) {
        curlApi().easy_setopt(curl, CURLOPT_PROXY, "");
    }
    if (call.post) {
        curlApi().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
        curlApi().easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, call.body.c_str());
    }

    // Exactly the caller's lines: no default Accept, Expect or form Content-Type of libcurl's own.
    std::vector<std::string> lines = call.headers;
    if (call.sendStoredCookies && !hasHeaderLine(lines, "Cookie")) {
        const std::string cookies = storedCookieLine(hostOf(call.url));
        if (!cookies.empty()) lines.push_back("Cookie: " + cookies);
    }
    for (const char* name : {"Accept", "Expect", "Content-Type"})
        if (!hasHeaderLine(lines, name)) lines.push_back(std::string(name) + ":");
    curl_slist* list = nullptr;
    for (const auto& line : lines) {
        curl_slist* grown = curlApi().slist_append(list, line.c_str());
        if (!grown) break;
        list = grown;
    }
    curlApi().easy_setopt(curl, CURLOPT_HTTPHEADER, list);

    curlApi().easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curlApi().easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curlApi().easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curlApi().easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (call.betweenReads) {
        curlApi().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curlApi().easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        curlApi().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = curlApi().easy_perform(curl);
    curlApi().easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curlApi().easy_setopt(curl, CURLOPT_CURLU, nullptr);
    curlApi().slist_free_all(list);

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
        result.ok = true;
    }
    if (!result.ok) result.body.clear();
    return result;
}

HttpResult httpPerform(const HttpCall& call) {
    HttpClient client;
    return client.perform(call);
}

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
    const auto found = store.byHost.find(asciiLowerCopy(host));
    if (found == store.byHost.end()) return line;
    for (const auto& [name, value] : found->second) {
        if (!line.empty()) line += "; ";
        line += name + "=" + value;
    }
    return line;
}

}  // namespace korvana
