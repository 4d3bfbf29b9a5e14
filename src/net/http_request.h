#pragma once
// Page requests in four profiles that differ in headers, agent, flags and how the body is read.
#include <functional>
#include <optional>
#include <string>

namespace korvana {

enum class HttpProfile {
    Page,    // notice pages and pictures
    Simple,  // the player query
    Cookie,  // the weekly heroes page; keeps received cookies for the host
    Full,    // the remote switch
};

enum class HttpMethod { Get, Post };

enum class BodyConversion { None, Utf8ToGbk };  // cookie profile only

inline constexpr const char* kOldAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
inline constexpr const char* kFullProfileAgent =
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0; SLCC2; .NET CLR 2.0.50727; "
    ".NET CLR 3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0)";

struct HttpRequestSpec {
    std::string url;
    HttpMethod method = HttpMethod::Get;
    std::string body;          // sent with POST
    std::string extraHeaders;  // "Name: value\r\n" lines; the profile appends its defaults here
    // Cookies "a=1; b=2" sent with the request. The full profile treats a given value as the
    // caller's cookie jar and merges the received cookies into it.
    std::optional<std::string> cookies;
    std::string proxy;  // host:port of an HTTP proxy; empty: direct
    bool noRedirect = false;                          // full profile
    BodyConversion bodyConversion = BodyConversion::None;  // cookie profile
    // Simple and cookie profiles: runs between reads so that a window stays responsive.
    std::function<void()> processPendingMessages;
};

struct HttpResponse {
    std::string body;              // empty on any failure
    std::string failure;           // the page profile: why it failed, in Chinese; empty otherwise
    std::string rawHeaders;        // the answer's header block, "\r\n" between lines
    std::string receivedCookies;   // full profile: the Set-Cookie values joined by "; "
};

// Synchronous on the caller's thread; keeps no state between calls except the cookie
// profile's cookie store. Updates spec.extraHeaders (and spec.cookies in the full profile).
HttpResponse httpRequest(HttpProfile profile, HttpRequestSpec& spec);

// Host, port and path as the simple, cookie and full profiles split an address.
struct AddressParts {
    bool secure = false;
    std::string host;  // lower case
    int port = 80;
    std::string path;  // begins with "/"
};
AddressParts splitAddress(const std::string& url);

// The full profile's merge of received cookies into the caller's cookies.
std::string mergeCookies(const std::string& received, const std::string& passed);

}  // namespace korvana
