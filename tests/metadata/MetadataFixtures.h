// The example disc the metadata tests share: medium 2 of the two-disc
// release "Lanterns at Low Tide", with its table of contents, its
// identifiers and the fixture bodies the services answer with.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "metadata/DiscIds.h"
#include "metadata/LookupResult.h"
#include "net/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/FileBytes.h"

namespace fixture {

inline metadata::DiscToc Medium2Toc() { return {1, {150, 18765, 39810, 61222}, 84450}; }
inline metadata::DiscToc Medium1Toc() { return {1, {150, 20000}, 41000}; }

inline metadata::DiscIds Medium2Ids() {
    return {"mJH7FLl1QkL5iOTydNosbVOIXTg-", "20046404", "1 4 84450 150 18765 39810 61222"};
}

inline constexpr const char* ReleaseId = "5b0c8a61-3f1e-4c9a-9d55-2e7f0a1b6c01";
inline constexpr const char* UserAgent = "Lorvane-test/1.0 ( https://example.invalid/lorvane )";

inline std::string Read(const std::string& name) {
    return ReadFileBytes(std::string(LORVANE_SOURCE_DIR) + "/tests/metadata/fixtures/" + name);
}

// The exact answer for the medium-2 disc ID, as JSON to vary.
inline nlohmann::json ExactDisc() { return nlohmann::json::parse(Read("musicbrainz-disc-medium2.json")); }

inline std::string GnudbEntry() { return Read("gnudb-read-20046404.txt"); }

inline net::HttpOptions QuickHttp() {
    net::HttpOptions options;
    options.connectTimeout = std::chrono::milliseconds(1000);
    options.totalTimeout = std::chrono::milliseconds(1500);
    options.userAgent = UserAgent;
    return options;
}

// A server's answer that is not a match, and what the lookup makes of it.
struct FailureCase {
    const char* name;
    TLocalHttpServer::Reply reply;
    metadata::LookupStatus status;
    const char* message;  // part of the lookup's message
};

}  // namespace fixture
