#pragma once
// libcurl, loaded by the first request rather than at the start of every run: with it come some
// thirty libraries (TLS, Kerberos, LDAP, SSH, ...) that loading and relocating costs each start,
// in the command line and again in the window program it hands a window to.
#include <curl/curl.h>

namespace korvana {

struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_url) url;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_free) free;
};

// Loaded and initialised once, on first use from any thread; null when the library or one of
// its functions cannot be found.
const CurlLibrary* curlLibrary();

}  // namespace korvana
