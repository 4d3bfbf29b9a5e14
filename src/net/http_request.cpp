/*
 * Sends one HTTP request in one of four profiles and reduces the result to a body, a raw header
 * block and, in the full profile, the received cookies. Apart from the page profile, each one
 * splits the address, completes the header block in the caller's spec, turns it into a call and
 * then performs it. The completion has to come first, because the call takes its header lines from
 * that block. The spec is therefore changed by a request: its headers grow, and its address or
 * cookies may be rewritten. A failed transfer gives an empty response, and only the page profile
 * adds a reason.
 */
#include "net/http_request.h"

#include <charconv>
#include <vector>

#include "net/text_extract.h"
#include "platform/net/http.h"
#include "platform/text/codepage.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

constexpr const char* kSimpleAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
constexpr const char* kCookieAccept =
    "Accept: image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
constexpr long kSimpleTimeoutMs = 18000;
constexpr size_t kSimpleHeaderBuffer = 1024;
constexpr size_t kCookieHeaderBuffer = 2048;
constexpr size_t kFullHeaderBuffer = 5000;

// An empty part counts as not found, although a plain find would report it at position 0.
bool containsIgnoringCase(std::string_view text, std::string_view part) {
    return !part.empty() && asciiLowerCopy(text).find(asciiLowerCopy(part)) != std::string::npos;
}

// A header block split into its non-empty lines.
std::vector<std::string> headerLines(std::string_view block) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string_view::npos) end = block.size();
        const std::string_view line = trimBlanks(block.substr(start, end - start));
        if (!line.empty()) lines.emplace_back(line);
        // Steps over the line break. After the last line this lands beyond the block's size, which
        // ends the loop; a block ending in a break yields one more empty piece, and that is
        // skipped.
        start = end + 2;
    }
    return lines;
}

// Cut to a buffer of size bytes, never inside a UTF-8 sequence.
std::string cutTo(std::string text, size_t size) {
    if (text.size() <= size) return text;
    // text[cut] is the first byte to be dropped. While it is a continuation byte the cut would
    // split a character, so it moves back: "a中" cut to 2 bytes becomes "a".
    size_t cut = size;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text;
}

std::string urlOf(const AddressParts& parts) {
    return std::string(parts.secure ? "https://" : "http://") + parts.host + ":" + std::to_string(parts.port) +
           parts.path;
}

// Simple and cookie profiles: each default line only when the block lacks its name.
void completeOldStyleHeaders(HttpRequestSpec& spec, const char* acceptLine) {
    // Each line is appended with its break behind it, so a block passed in by the caller must
    // itself end with a line break, or the first default would join its last line.
    std::string& block = spec.extraHeaders;
    if (!containsIgnoringCase(block, "Accept:")) block += acceptLine;
    if (!containsIgnoringCase(block, "Referer:")) block += "Referer: " + spec.url + "\r\n";
    if (!containsIgnoringCase(block, "Accept-Language:")) block += "Accept-Language: zh-cn\r\n";
    if (spec.method == HttpMethod::Post && !spec.body.empty()) {
        if (!containsIgnoringCase(block, "Content-Type:"))
            block += "Content-Type: application/x-www-form-urlencoded\r\n";
        if (!containsIgnoringCase(block, "Content-Length:"))
            block += "Content-Length: " + std::to_string(spec.body.size()) + "\r\n";
    }
}

// Expects a completed header block: lines added to spec.extraHeaders after this no longer reach
// the call. The body is taken over only for a POST.
HttpCall baseCall(const HttpRequestSpec& spec, const std::string& url) {
    HttpCall call;
    call.url = url;
    call.post = spec.method == HttpMethod::Post;
    if (call.post) call.body = spec.body;
    call.proxy = spec.proxy;
    call.headers = headerLines(spec.extraHeaders);
    return call;
}

// Uses nothing of the spec but its address: method, body, headers, proxy and cookies are ignored,
// and the spec stays unchanged.
HttpResponse pageRequest(HttpRequestSpec& spec) {
    HttpCall call;
    call.url = spec.url;
    call.version = HttpVersion::Http10;
    call.agent = kOldAgent;
    call.headers = {"Accept: */*"};
    HttpResponse response;
    const HttpResult result = httpPerform(call);
    if (!result.ok) {
        response.failure = result.error;
        return response;
    }
    // Only this profile treats an error status as a failure; the others hand back whatever body
    // came with it.
    if (result.head.status >= 400) {
        response.failure = "服务器回答 " + std::to_string(result.head.status);
        return response;
    }
    response.body = result.body;
    response.rawHeaders = result.head.rawBlock();
    return response;
}

HttpResponse simpleRequest(HttpRequestSpec& spec) {
    const AddressParts parts = splitAddress(spec.url);
    completeOldStyleHeaders(spec, kSimpleAccept);
    HttpCall call = baseCall(spec, urlOf(parts));
    call.connectTimeoutMs = kSimpleTimeoutMs;
    call.stallTimeoutMs = kSimpleTimeoutMs;
    call.betweenReads = spec.processPendingMessages;
    HttpResponse response;
    const HttpResult result = httpPerform(call);
    if (!result.ok) return response;
    response.body = result.body;
    // The limit applies to the headers alone; the body is returned whole.
    response.rawHeaders = cutTo(result.head.rawBlock(), kSimpleHeaderBuffer);
    return response;
}

void keepReceivedCookies(const std::string& rawHeaders, const std::string& host) {
    for (const auto& line : headerLines(rawHeaders)) {
        if (!startsWithIgnoringCase(line, "Set-Cookie:")) continue;
        std::string_view cookie = trimBlanks(std::string_view(line).substr(11));
        // Drops the attributes: "Set-Cookie: a=1; path=/" stores the value 1 under a. The name
        // ends at the first equals sign, so a value may contain more of them.
        cookie = cookie.substr(0, cookie.find(';'));
        const size_t equals = cookie.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        storeCookie(host, trimBlanks(cookie.substr(0, equals)), trimBlanks(cookie.substr(equals + 1)));
    }
}

HttpResponse cookieRequest(HttpRequestSpec& spec) {
    // The trimmed address with its scheme is written back before the headers are completed,
    // because the Referer line is built from spec.url.
    spec.url = std::string(trimBlanks(spec.url));
    if (!startsWithIgnoringCase(spec.url, "http://") && !startsWithIgnoringCase(spec.url, "https://"))
        spec.url = "http://" + spec.url;
    const AddressParts parts = splitAddress(spec.url);
    completeOldStyleHeaders(spec, kCookieAccept);
    // The empty line at the end does not close the header early: headerLines drops empty lines
    // when the call is built.
    if (spec.cookies && !spec.cookies->empty()) spec.extraHeaders += "Cookie: " + *spec.cookies + "\r\n\r\n";
    HttpCall call = baseCall(spec, urlOf(parts));
    call.agent = kOldAgent;
    call.sendStoredCookies = true;
    call.betweenReads = spec.processPendingMessages;
    HttpResponse response;
    const HttpResult result = httpPerform(call);
    if (!result.ok) return response;
    response.rawHeaders = cutTo(result.head.rawBlock(), kCookieHeaderBuffer);
    // Works on the block after the cut, so a cookie beyond its first 2048 bytes is not stored.
    keepReceivedCookies(response.rawHeaders, parts.host);
    response.body = spec.bodyConversion == BodyConversion::Utf8ToGbk ? utf8ToGbk(result.body) : result.body;
    return response;
}

std::string fullProfileAgent(const std::string& headers) {
    if (!containsIgnoringCase(headers, "User-Agent:")) return kFullProfileAgent;
    std::string agent(trimBlanks(textBetween(headers, "User-Agent:", "\r\n", true)));
    if (agent.empty()) agent = std::string(trimBlanks(textBetween(headers, ":", "", true)));
    return agent;
}

// Here the break goes in front of each added line, so the caller's block need not end with one; a
// doubled break disappears in headerLines. Content-Type is added whatever the method is.
void completeFullHeaders(HttpRequestSpec& spec) {
    std::string& block = spec.extraHeaders;
    if (block.find("Referer:") == std::string::npos) block += (block.empty() ? "" : "\r\n") + ("Referer: " + spec.url);
    if (block.find("Accept:") == std::string::npos) block += "\r\nAccept: */*";
    if (block.find("Accept-Language:") == std::string::npos) block += "\r\nAccept-Language: zh-cn";
    if (block.find("Content-Type:") == std::string::npos)
        block += "\r\nContent-Type: application/x-www-form-urlencoded";
    if (spec.cookies && !spec.cookies->empty()) block += "\r\nCookie: " + *spec.cookies;
}

std::string receivedCookiesOf(const std::string& rawHeaders) {
    std::string joined;
    for (const auto& line : headerLines(rawHeaders)) {
        // The lowered copy has the same length as the line, so the position found in it also fits
        // the original, whose value keeps its case.
        const size_t at = asciiLowerCopy(line).find("set-cookie:");
        if (at == std::string::npos) continue;
        std::string_view value = std::string_view(line).substr(at + 11);
        value = trimBlanks(value.substr(0, value.find(';')));
        if (value.empty()) continue;
        if (!joined.empty()) joined += "; ";
        joined += value;
    }
    return joined;
}

HttpResponse fullRequest(HttpRequestSpec& spec) {
    const AddressParts parts = splitAddress(spec.url);
    const std::string agent = fullProfileAgent(spec.extraHeaders);
    completeFullHeaders(spec);
    HttpCall call = baseCall(spec, urlOf(parts));
    call.agent = agent;
    call.followRedirects = !spec.noRedirect;
    HttpResponse response;
    const HttpResult result = httpPerform(call);
    if (!result.ok) return response;
    response.rawHeaders = cutTo(result.head.rawBlock(), kFullHeaderBuffer);
    response.receivedCookies = receivedCookiesOf(response.rawHeaders);
    // The merged cookies go back to the caller, so passing the same cookies with the next request
    // sends the new ones too.
    if (spec.cookies) *spec.cookies = mergeCookies(response.receivedCookies, *spec.cookies);
    // The declaration is looked for in the first 499 bytes of the body, then in the header block
    // as cut above.
    const bool declaredUtf8 = containsIgnoringCase(std::string_view(result.body).substr(0, 499), "utf-8") ||
                              containsIgnoringCase(response.rawHeaders, "utf-8");
    // Without a UTF-8 declaration the page is in the local code page.
    response.body = declaredUtf8 ? utf8ToGbk(result.body) : gbkToUtf8Strict(result.body).value_or("");
    return response;
}

// Blanks are removed everywhere, inside values as well, so that entries can be compared as plain
// text. "a=1; b=2;" gives "a=1" and "b=2"; empty entries are dropped.
std::vector<std::string> cookieEntries(const std::string& text) {
    std::string compact;
    for (const char c : text)
        if (c != ' ' && c != '\t') compact += c;
    std::vector<std::string> entries;
    size_t start = 0;
    while (start <= compact.size()) {
        size_t end = compact.find(';', start);
        if (end == std::string::npos) end = compact.size();
        if (end > start) entries.push_back(compact.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// An entry without an equals sign is its own name.
std::string cookieName(const std::string& entry) { return std::string(trimBlanks(entry.substr(0, entry.find('=')))); }

}  // namespace

AddressParts splitAddress(const std::string& url) {
    AddressParts parts;
    std::string_view rest = trimBlanks(url);
    if (startsWithIgnoringCase(rest, "https://")) {
        parts.secure = true;
        rest.remove_prefix(8);
    } else if (startsWithIgnoringCase(rest, "http://")) {
        rest.remove_prefix(7);
    }
    const size_t slash = rest.find('/');
    std::string_view hostPort = rest.substr(0, slash);
    parts.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    parts.port = parts.secure ? 443 : 80;
    const size_t colon = hostPort.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view digits = hostPort.substr(colon + 1);
        int port = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // The port counts only when all of the text after the colon is a number from 1 to 65535;
        // otherwise the default of the scheme stays.
        if (error == std::errc() && end == digits.data() + digits.size() && port > 0 && port < 65536)
            parts.port = port;
        hostPort = hostPort.substr(0, colon);
    }
    parts.host = asciiLowerCopy(hostPort);
    return parts;
}

// A received cookie replaces a passed one of the same name. Received "a=2; b=deleted" with passed
// "a=1; b=5; c=3" gives "a=2; c=3".
std::string mergeCookies(const std::string& received, const std::string& passed) {
    std::vector<std::string> merged = cookieEntries(received);
    std::vector<std::string> names;
    for (const auto& entry : merged) names.push_back(cookieName(entry));
    for (const auto& entry : cookieEntries(passed)) {
        const std::string name = cookieName(entry);
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        merged.push_back(entry);
        names.push_back(name);
    }
    std::vector<std::string> kept;
    for (const auto& entry : merged) {
        // Deleted entries may go only after the merge: until then their names keep the passed
        // cookies of the same name out.
        if (entry.ends_with("=deleted")) continue;
        if (std::find(kept.begin(), kept.end(), entry) != kept.end()) continue;
        kept.push_back(entry);
    }
    std::string joined;
    for (const auto& entry : kept) {
        if (!joined.empty()) joined += "; ";
        joined += entry;
    }
    return joined;
}

// The spec must belong to the caller and be changeable; one that is used again starts with the
// headers completed by the earlier request.
HttpResponse httpRequest(HttpProfile profile, HttpRequestSpec& spec) {
    switch (profile) {
        case HttpProfile::Page:
            return pageRequest(spec);
        case HttpProfile::Simple:
            return simpleRequest(spec);
        case HttpProfile::Cookie:
            return cookieRequest(spec);
        case HttpProfile::Full:
            return fullRequest(spec);
    }
    return {};
}

}  // namespace korvana
