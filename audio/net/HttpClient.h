// The one HTTP client of the audio layer: every web service (AccurateRip,
// MusicBrainz, the Cover Art Archive, gnudb) goes through it, so time-outs,
// the User-Agent, redirects, proxies and TLS are decided in one place.
//
// Built on libcurl's easy interface. Proxies come from the environment
// (http_proxy, https_proxy, no_proxy) as libcurl reads them. A response of
// any HTTP status is a response; only a transport failure (no route, refused,
// time-out, TLS, a body larger than allowed) is an error.
//
// Thread-safety: one HttpClient may be used from several threads at once;
// each Get uses its own libcurl handle.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace net {

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{4000};
    // The whole exchange, connection included.
    std::chrono::milliseconds totalTimeout{15000};
    int maxRedirects = 5;
    // Services ask for "Name/version ( contact )"; never a library's default.
    std::string userAgent;
    // Extra request headers, "Name: value".
    std::vector<std::string> headers;
    // A larger body is refused rather than held in memory.
    std::size_t maxBodyBytes = 32u << 20;
    // When set, no exchange runs past it: each one's time-outs are cut to the
    // time left, and none starts once it has passed.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // When set, an exchange ends with HttpError soon after it turns true
    // (libcurl reports progress at least once a second): a user's "Stop"
    // need not wait for a slow server's time-out. It must outlive the client.
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpResponse {
    long status = 0;
    std::string body;
    std::string contentType;
    // The URL that finally answered, after redirects.
    std::string finalUrl;
};

// The server could not be reached or did not answer in time; what() says why
// in words a user can act on.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The schemes a redirect from `url` may lead to: from HTTPS only HTTPS, from
// HTTP either.
const char* RedirectProtocols(const std::string& url);

class HttpClient {
public:
    explicit HttpClient(HttpOptions options);

    // GETs `url`, following redirects up to the limit. Throws HttpError on a
    // transport failure, and when the deadline has passed; any HTTP status
    // is returned.
    HttpResponse Get(const std::string& url) const;

    const HttpOptions& Options() const noexcept { return options_; }

    // Percent-encodes `text` for a query value or path segment (RFC 3986
    // unreserved characters stay as they are).
    static std::string Escape(const std::string& text);

private:
    HttpOptions options_;
};

}  // namespace net
