#include "net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "net/CurlLibrary.h"

namespace net {
namespace {

// Every option is checked: a libcurl that does not know one (an older one
// without the protocol lists, say) must not run the request without it.
template <class Value>
void SetOption(CURL* curl, CURLoption option, Value value) {
    const CURLcode code = (Curl().curl_easy_setopt)(curl, option, value);
    if (code != CURLE_OK)
        throw HttpError(std::string("The HTTP library refused a setting the request needs (") +
                        Curl().curl_easy_strerror(code) + ").");
}

template <class Value>
CURLcode GetInfo(CURL* curl, CURLINFO info, Value* value) {
    return (Curl().curl_easy_getinfo)(curl, info, value);
}

struct EasyDeleter {
    void operator()(CURL* handle) const { Curl().curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
    void operator()(curl_slist* list) const { Curl().curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

struct BodySink {
    std::string* body;
    std::size_t limit;
    bool overflowed = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* userData) {
    auto* sink = static_cast<BodySink*>(userData);
    const size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->limit) {
        sink->overflowed = true;
        return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
    }
    sink->body->append(data, bytes);
    return bytes;
}

// libcurl's progress callback: a non-zero answer ends the exchange.
int CancelWhenAsked(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(userData)->load(std::memory_order_relaxed) ? 1 : 0;
}

HeaderList MakeHeaderList(const std::vector<std::string>& headers) {
    HeaderList list;
    for (const std::string& header : headers) {
        curl_slist* grown = Curl().curl_slist_append(list.get(), header.c_str());
        if (!grown) throw HttpError("Out of memory building an HTTP request.");
        list.release();
        list.reset(grown);
    }
    return list;
}

// The time an exchange may take: the configured limit, cut to what is left
// before the deadline.
std::chrono::milliseconds Within(std::chrono::milliseconds limit,
                                 const std::optional<std::chrono::steady_clock::time_point>& deadline) {
    if (!deadline) return limit;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return std::max(std::chrono::milliseconds(1), std::min(limit, left));
}

std::string TransportFailure(const std::string& url, CURLcode code, const char* detail) {
    std::string reason = detail && *detail ? detail : Curl().curl_easy_strerror(code);
    if (code == CURLE_OPERATION_TIMEDOUT) reason = "no answer in time (" + reason + ")";
    return "Could not reach " + url + ": " + reason;
}

}  // namespace

const char* RedirectProtocols(const std::string& url) {
    const bool secure = url.size() >= 8 && std::equal(url.begin(), url.begin() + 8, "https://", [](char a, char b) {
                            return std::tolower(static_cast<unsigned char>(a)) == b;
                        });
    return secure ? "https" : "http,https";
}

HttpClient::HttpClient(HttpOptions options) : options_(std::move(options)) {}

HttpResponse HttpClient::Get(const std::string& url) const {
    if (options_.deadline && std::chrono::steady_clock::now() >= *options_.deadline)
        throw HttpError("No time was left to ask " + url + ".");
    EasyHandle handle(Curl().curl_easy_init());
    if (!handle) throw HttpError("Could not start an HTTP request.");
    CURL* curl = handle.get();

    HttpResponse response;
    BodySink sink{&response.body, options_.maxBodyBytes};
    char errorText[CURL_ERROR_SIZE] = {};
    HeaderList headers = MakeHeaderList(options_.headers);

    SetOption(curl, CURLOPT_URL, url.c_str());
    SetOption(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: we run on worker threads
    SetOption(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Within(options_.connectTimeout, options_.deadline).count()));
    SetOption(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(Within(options_.totalTimeout, options_.deadline).count()));
    SetOption(curl, CURLOPT_FOLLOWLOCATION, options_.maxRedirects > 0 ? 1L : 0L);
    SetOption(curl, CURLOPT_MAXREDIRS, static_cast<long>(options_.maxRedirects));
    // Only web protocols, also after a redirect: a server's Location header
    // must not make us open a file:// or another scheme, nor take a request
    // made over TLS back to plain HTTP.
    SetOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    SetOption(curl, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocols(url));
    SetOption(curl, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
    if (!options_.userAgent.empty()) SetOption(curl, CURLOPT_USERAGENT, options_.userAgent.c_str());
    if (headers) SetOption(curl, CURLOPT_HTTPHEADER, headers.get());
    SetOption(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    SetOption(curl, CURLOPT_WRITEDATA, &sink);
    SetOption(curl, CURLOPT_ERRORBUFFER, errorText);
    if (options_.cancel) {
        SetOption(curl, CURLOPT_XFERINFOFUNCTION, &CancelWhenAsked);
        SetOption(curl, CURLOPT_XFERINFODATA, static_cast<const void*>(options_.cancel));
        SetOption(curl, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = Curl().curl_easy_perform(curl);
    if (sink.overflowed) {
        throw HttpError("The answer of " + url + " is larger than " +
                        std::to_string(options_.maxBodyBytes >> 20) + " MiB; refused.");
    }
    if (code == CURLE_ABORTED_BY_CALLBACK) throw HttpError("The request to " + url + " was stopped.");
    if (code != CURLE_OK) throw HttpError(TransportFailure(url, code, errorText));

    GetInfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    const char* contentType = nullptr;
    if (GetInfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType) {
        response.contentType = contentType;
    }
    const char* finalUrl = nullptr;
    if (GetInfo(curl, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl) {
        response.finalUrl = finalUrl;
    }
    return response;
}

std::string HttpClient::Escape(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return escaped;
}

}  // namespace net
