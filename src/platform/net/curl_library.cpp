#include "platform/net/curl_library.h"

#include <dlfcn.h>

#include <optional>

namespace korvana {
namespace {

constexpr const char* kCurlLibraryName = "libcurl.so.4";

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::optional<CurlLibrary> loadCurl() {
    // Never closed: libcurl's global state lives as long as the process.
    void* library = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::nullopt;
    CurlLibrary curl{};
    const bool bound = bind(library, "curl_global_init", curl.global_init) &&
                       bind(library, "curl_easy_init", curl.easy_init) &&
                       bind(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                       bind(library, "curl_easy_reset", curl.easy_reset) &&
                       bind(library, "curl_easy_setopt", curl.easy_setopt) &&
                       bind(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                       bind(library, "curl_easy_perform", curl.easy_perform) &&
                       bind(library, "curl_easy_strerror", curl.easy_strerror) &&
                       bind(library, "curl_slist_append", curl.slist_append) &&
                       bind(library, "curl_slist_free_all", curl.slist_free_all) &&
                       bind(library, "curl_url", curl.url) && bind(library, "curl_url_set", curl.url_set) &&
                       bind(library, "curl_url_get", curl.url_get) &&
                       bind(library, "curl_url_cleanup", curl.url_cleanup) && bind(library, "curl_free", curl.free);
    if (!bound || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return std::nullopt;
    return curl;
}

}  // namespace

const CurlLibrary* curlLibrary() {
    static const std::optional<CurlLibrary> curl = loadCurl();
    return curl ? &*curl : nullptr;
}

}  // namespace korvana
