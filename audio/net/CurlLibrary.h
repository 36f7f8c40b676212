// Run-time binding of libcurl, opened the first time a request is made. A
// rip with its lookups off never goes on the web, and linking libcurl would
// load it and the thirty libraries it brings (TLS, Kerberos, LDAP, SSH, ...)
// into every process at start-up: about 10 ms before anything is ripped.
//
// Thread-safety: Curl() may be called from any thread; the first call loads.
#pragma once

#include <curl/curl.h>

#include "libraries/SharedLibrary.h"

namespace net {

inline constexpr const char* kCurlLibraryFile = "libcurl.so.4";

#define LORVANE_CURL_ENTRY_POINTS(X)                                                                      \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt) X(curl_easy_perform) \
    X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_slist_append) X(curl_slist_free_all)

struct TCurlApi {
    LORVANE_CURL_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

// libcurl's entry points, the library loaded and globally initialised on the
// first call. Throws HttpError when it cannot be loaded.
//
// curl.h makes curl_easy_setopt and curl_easy_getinfo macros that check
// argument types; a call through this table names them in parentheses,
// `(Curl().curl_easy_setopt)(...)`, which the macros leave alone.
const TCurlApi& Curl();

}  // namespace net
