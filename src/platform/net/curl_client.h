#pragma once
// The requests themselves, on libcurl: only the network helper program runs them, so that the
// window and the commands never load libcurl and the TLS, Kerberos, LDAP and SSH libraries that
// come with it.
#include <curl/curl.h>

#include "platform/net/http.h"

namespace korvana {

// One easy handle: requests through the same client may reuse their connection.
class CurlClient {
public:
    CurlClient();
    ~CurlClient();
    CurlClient(const CurlClient&) = delete;
    CurlClient& operator=(const CurlClient&) = delete;

    // As HttpClient's: the body buffered, or streamed to the sink.
    HttpResult perform(const HttpCall& call);
    HttpResult stream(const HttpCall& call, const HttpBodySink& sink, bool* stoppedBySink = nullptr);

private:
    CURL* curl_;
};

}  // namespace korvana
