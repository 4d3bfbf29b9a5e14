#include "platform/net/curl_library.h"

#include <optional>

#include "platform/desktop/loaded_library.h"

namespace korvana {
namespace {

constexpr const char* kCurlLibraryName = "libcurl.so.4";

std::optional<CurlLibrary> loadCurl() {
    // Never closed: libcurl's global state lives as long as the process.
    void* library = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::nullopt;
    CurlLibrary curl{};
    const bool bound = bindFunction(library, "curl_global_init", curl.global_init) &&
                       bindFunction(library, "curl_easy_init", curl.easy_init) &&
                       bindFunction(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                       bindFunction(library, "curl_easy_reset", curl.easy_reset) &&
                       bindFunction(library, "curl_easy_setopt", curl.easy_setopt) &&
                       bindFunction(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                       bindFunction(library, "curl_easy_perform", curl.easy_perform) &&
                       bindFunction(library, "curl_easy_strerror", curl.easy_strerror) &&
                       bindFunction(library, "curl_slist_append", curl.slist_append) &&
                       bindFunction(library, "curl_slist_free_all", curl.slist_free_all) &&
                       bindFunction(library, "curl_url", curl.url) && bindFunction(library, "curl_url_set", curl.url_set) &&
                       bindFunction(library, "curl_url_get", curl.url_get) &&
                       bindFunction(library, "curl_url_cleanup", curl.url_cleanup) && bindFunction(library, "curl_free", curl.free);
    if (!bound || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return std::nullopt;
    return curl;
}

}  // namespace

const CurlLibrary* curlLibrary() {
    static const std::optional<CurlLibrary> curl = loadCurl();
    return curl ? &*curl : nullptr;
}

}  // namespace korvana
