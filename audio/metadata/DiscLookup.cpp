#include "metadata/DiscLookup.h"

#include <algorithm>
#include <stdexcept>

#include "metadata/CoverArtClient.h"
#include "metadata/GnudbClient.h"
#include "metadata/MusicBrainzClient.h"

namespace metadata {

std::optional<MetadataMode> MetadataModeFromName(std::string_view name) {
    if (name == "auto") return MetadataMode::Auto;
    if (name == "musicbrainz") return MetadataMode::MusicBrainz;
    if (name == "gnudb") return MetadataMode::Gnudb;
    if (name == "cdtext") return MetadataMode::CdText;
    if (name == "none") return MetadataMode::None;
    return std::nullopt;
}

bool UsesCdText(MetadataMode mode) { return mode == MetadataMode::Auto || mode == MetadataMode::CdText; }

LookupSettings DefaultLookupSettings() {
    LookupSettings settings;
    settings.musicBrainzUrl = MusicBrainzDefaultUrl;
    settings.gnudbUrl = GnudbDefaultUrl;
    settings.coverArtUrl = CoverArtDefaultUrl;
    settings.gnudb.version = LORVANE_VERSION;
    settings.userAgent = "Lorvane/" LORVANE_VERSION " ( " LORVANE_CONTACT " )";
    return settings;
}

namespace {

std::string Digits13(std::string code) {
    if (code.empty() || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return code.size() < 13 ? std::string(13 - code.size(), '0') + code : code;
}

int MatchRank(const DiscMetadata& release) {
    switch (release.match) {
    case Match::Exact: return 0;
    case Match::Similar: return 1;
    case Match::Stub: return 2;
    }
    return 3;
}

}  // namespace

void OrderReleases(std::vector<DiscMetadata>& releases, const std::string& mcn) {
    const std::string disc = Digits13(mcn);
    auto rank = [&disc](const DiscMetadata& release) {
        const bool barcode = !disc.empty() && Digits13(release.barcode.value) == disc;
        return MatchRank(release) * 2 + (barcode ? 0 : 1);
    };
    std::stable_sort(releases.begin(), releases.end(),
                     [&rank](const DiscMetadata& a, const DiscMetadata& b) { return rank(a) < rank(b); });
}

std::string ReleaseSummary(const DiscMetadata& release) {
    std::string details;
    auto add = [&details](const std::string& part) {
        if (!part.empty()) details += (details.empty() ? "" : ", ") + part;
    };
    add(release.date.value);
    add(release.country);
    add(release.label.value);
    add(release.catalogNumber.value);
    add(release.barcode.value);
    if (release.discCount > 1)
        add("disc " + std::to_string(release.discNumber) + " of " + std::to_string(release.discCount));
    if (release.match == Match::Similar) add("similar disc");
    if (release.source == Source::CdStub) add("CD stub, unreviewed");
    std::string line = release.album.value.empty() ? std::string("(no title)") : release.album.value;
    if (!release.albumArtist.Empty()) line += " - " + release.albumArtist.value;
    return details.empty() ? line : line + " (" + details + ")";
}

namespace {

net::HttpOptions HttpOptionsOf(const LookupSettings& settings) {
    net::HttpOptions options;
    options.connectTimeout = settings.connectTimeout;
    options.totalTimeout = settings.totalTimeout;
    options.userAgent = settings.userAgent;
    options.deadline = settings.deadline ? *settings.deadline : LookupDeadline(settings);
    return options;
}

// A service's lookup; whatever escapes its client (a fault in reading an
// answer) is that service's failure, never the end of the rip or the window.
template <class TLookUp>
LookupResult Guarded(const char* service, TLookUp&& lookUp) {
    try {
        return lookUp();
    } catch (const std::exception& e) {
        return LookupResult::Failure(LookupStatus::Failed, std::string(service) + "'s answer could not be read: " + e.what());
    }
}

bool TimeLeft(const net::HttpOptions& options) { return std::chrono::steady_clock::now() < *options.deadline; }

// "gnudb was not asked: the lookup's time limit (30 s) was reached."
std::string Skipped(const std::string& what, const LookupSettings& settings) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(settings.lookupTimeout).count();
    return what + ": the lookup's time limit (" + std::to_string(seconds) + " s) was reached.";
}

}  // namespace

std::chrono::steady_clock::time_point LookupDeadline(const LookupSettings& settings) {
    return std::chrono::steady_clock::now() + settings.lookupTimeout;
}

CoverResult FetchFrontCover(const DiscMetadata& release, const LookupSettings& settings) {
    if (release.source != Source::MusicBrainz || !release.hasFrontCover || release.musicBrainzReleaseId.empty())
        return {};
    const net::HttpOptions options = HttpOptionsOf(settings);
    if (!TimeLeft(options)) return {std::nullopt, Skipped("The cover was not fetched", settings)};
    const net::HttpClient http(options);
    return CoverArtClient(settings.coverArtUrl, http).FrontCover(release.musicBrainzReleaseId);
}

OnlineLookup LookUpOnline(const DiscToc& toc, const std::string& mcn, const LookupSettings& settings) {
    OnlineLookup lookup;
    const bool musicBrainz = settings.mode == MetadataMode::Auto || settings.mode == MetadataMode::MusicBrainz;
    const bool gnudb = settings.mode == MetadataMode::Auto || settings.mode == MetadataMode::Gnudb;
    if (!musicBrainz && !gnudb) return lookup;

    DiscIds ids;
    try {
        ids = ComputeDiscIds(toc);
    } catch (const std::invalid_argument& error) {
        lookup.messages.emplace_back(error.what());
        return lookup;
    } catch (const std::runtime_error& error) {  // libdiscid not loaded
        lookup.messages.emplace_back(error.what());
        return lookup;
    }
    net::HttpOptions options = HttpOptionsOf(settings);
    options.headers = {"Accept: application/json"};
    options.maxBodyBytes = MusicBrainzClient::MaxAnswerBytes;
    const net::HttpClient musicBrainzHttp(options);
    options.maxBodyBytes = GnudbClient::MaxAnswerBytes;
    const net::HttpClient gnudbHttp(options);

    auto take = [&lookup, &mcn](LookupResult result) {
        if (result.status == LookupStatus::Found) {
            OrderReleases(result.releases, mcn);
            lookup.releases = std::move(result.releases);
        }
        if (!result.message.empty()) lookup.messages.push_back(std::move(result.message));
    };
    if (musicBrainz)
        take(Guarded("MusicBrainz", [&] { return MusicBrainzClient(settings.musicBrainzUrl, musicBrainzHttp).LookUp(ids, toc); }));
    // gnudb serves only clients that give an e-mail address: unless it was
    // asked for by name, it is left out quietly while none is set.
    const bool gnudbUsable = settings.mode == MetadataMode::Gnudb || !settings.gnudb.email.empty();
    if (!gnudb || !gnudbUsable || !lookup.releases.empty()) return lookup;
    if (!TimeLeft(options)) {
        lookup.messages.push_back(Skipped("gnudb was not asked", settings));
        return lookup;
    }
    take(Guarded("gnudb", [&] { return GnudbClient(settings.gnudbUrl, settings.gnudb, gnudbHttp).LookUp(ids, toc); }));
    return lookup;
}

}  // namespace metadata
