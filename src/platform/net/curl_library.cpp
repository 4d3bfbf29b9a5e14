/*
 * Opens libcurl at run time, binds its functions by name into a CurlLibrary and runs the global
 * initialisation. curlLibrary() holds the outcome in one static, which later calls share.
 */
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
    const auto bind = [library](const char* name, auto& function) { return bindFunction(library, name, function); };
    // Stops at the first name that is missing; a table is handed out only when complete, so
    // callers need not test single pointers.
    const bool bound = bind("curl_global_init", curl.global_init) &&
                       bind("curl_easy_init", curl.easy_init) &&
                       bind("curl_easy_cleanup", curl.easy_cleanup) &&
                       bind("curl_easy_reset", curl.easy_reset) &&
                       bind("curl_easy_setopt", curl.easy_setopt) &&
                       bind("curl_easy_getinfo", curl.easy_getinfo) &&
                       bind("curl_easy_perform", curl.easy_perform) &&
                       bind("curl_easy_strerror", curl.easy_strerror) &&
                       bind("curl_slist_append", curl.slist_append) &&
                       bind("curl_slist_free_all", curl.slist_free_all) &&
                       bind("curl_url", curl.url) &&
                       bind("curl_url_set", curl.url_set) &&
                       bind("curl_url_get", curl.url_get) &&
                       bind("curl_url_cleanup", curl.url_cleanup) &&
                       bind("curl_free", curl.free);
    // bound is tested first, because global_init is itself one of the pointers just looked up.
    if (!bound || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return std::nullopt;
    return curl;
}

}  // namespace

const CurlLibrary* curlLibrary() {
    // C++ runs this initialiser once even when threads race for it. A failure is kept as well:
    // later calls return null without another try.
    static const std::optional<CurlLibrary> curl = loadCurl();
    return curl ? &*curl : nullptr;
}

}  // namespace korvana
