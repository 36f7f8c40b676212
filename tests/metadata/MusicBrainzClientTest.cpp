#include "metadata/MusicBrainzClient.h"

#include <gtest/gtest.h>

#include <atomic>

#include "MetadataFixtures.h"
#include "support/LocalHttpServer.h"

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Reply = TLocalHttpServer::Reply;
using metadata::LookupStatus;
using metadata::Match;
using metadata::Source;

namespace {

Reply JsonReply(const Json& body, int status = 200) {
    Reply reply = Reply::Status(status, body.dump());
    reply.contentType = "application/json";
    return reply;
}

// A pacer whose clock moves only when it is made to wait.
struct RecordingPacer {
    net::RequestPacer::Clock::time_point now{};
    net::RequestPacer pacer{1s, [this] { return now; }, [this](auto until) { now = until; }};
};

struct LookupRun {
    metadata::LookupResult result;
    std::vector<TLocalHttpServer::Request> requests;
    std::vector<std::chrono::milliseconds> sleeps;
};

LookupRun LookUpWith(std::function<Reply(int call)> answer) {
    TLocalHttpServer server;
    std::atomic<int> calls = 0;
    server.SetHandler([&](const TLocalHttpServer::Request&) { return answer(calls++); });
    const net::HttpClient http(fixture::QuickHttp());
    RecordingPacer paced;
    LookupRun run;
    const metadata::MusicBrainzClient client(server.BaseUrl() + "/", http, paced.pacer,
                                             [&run](std::chrono::milliseconds wait) { run.sleeps.push_back(wait); });
    run.result = client.LookUp(fixture::Medium2Ids(), fixture::Medium2Toc());
    run.requests = server.Requests();
    return run;
}

LookupRun LookUpAnswering(Reply reply) {
    return LookUpWith([reply](int) { return reply; });
}

// A second edition of the release: another ID and barcode, same tracks.
Json WithSecondEdition(Json disc) {
    Json edition = disc["releases"][0];
    edition["id"] = "77aa0000-0000-4000-8000-000000000002";
    edition["barcode"] = "0602400000017";
    edition["country"] = "XE";
    disc["releases"].push_back(edition);
    return disc;
}

}  // namespace

TEST(MusicBrainzClient, AnExactHitGivesTheMediumWithTheDiscIdAndItsTracks) {
    const LookupRun run = LookUpAnswering(JsonReply(fixture::ExactDisc()));

    ASSERT_EQ(run.result.status, LookupStatus::Found) << run.result.message;
    ASSERT_EQ(run.result.releases.size(), 1u);
    const metadata::DiscMetadata& release = run.result.releases[0];
    EXPECT_EQ(release.source, Source::MusicBrainz);
    EXPECT_EQ(release.match, Match::Exact);
    EXPECT_EQ(release.musicBrainzReleaseId, fixture::ReleaseId);
    EXPECT_EQ(release.musicBrainzReleaseGroupId, "c7a1e2d3-4b5c-4d6e-8f70-91a2b3c4d5e6");
    EXPECT_EQ(release.musicBrainzDiscId, "mJH7FLl1QkL5iOTydNosbVOIXTg-");
    EXPECT_EQ(release.album.value, "Lanterns at Low Tide");
    EXPECT_EQ(release.albumArtist.value, "The Quiet Harbour");
    EXPECT_EQ(release.date.value, "2024-03-15");
    EXPECT_EQ(release.country, "GB");
    EXPECT_EQ(release.label.value, "Tidewater Records");
    EXPECT_EQ(release.catalogNumber.value, "TIDE 042");
    EXPECT_EQ(release.barcode.value, "5060012345678");
    EXPECT_EQ(release.discSubtitle.value, "Night Side");
    EXPECT_EQ(release.discNumber, 2);
    EXPECT_EQ(release.discCount, 2);
    EXPECT_TRUE(release.hasFrontCover);
    ASSERT_EQ(release.tracks.size(), 4u);
    EXPECT_EQ(release.Track(1).title.value, "Undertow");
    EXPECT_EQ(release.Track(1).isrc.value, "GBXYZ2400005");
    EXPECT_EQ(release.Track(2).artist.value, "The Quiet Harbour feat. Mira Holm");
    EXPECT_EQ(release.Track(2).musicBrainzArtistIds.size(), 2u);
    EXPECT_EQ(release.Track(3).isrc.value, "");
    EXPECT_EQ(release.Track(4).musicBrainzReleaseTrackId, "f0e1d2c3-0204-4b2a-9c3d-4e5f60718296");
    EXPECT_EQ(release.Track(4).musicBrainzRecordingId, "9a8b7c6d-2204-4e2f-8a1b-2c3d4e5f6a76");
    EXPECT_TRUE(release.TracksHaveOwnArtists());

    // One request, asking for everything a rip tags, with the toc= fall-back
    // and the program's own User-Agent.
    ASSERT_EQ(run.requests.size(), 1u);
    EXPECT_EQ(run.requests[0].target,
              "/ws/2/discid/mJH7FLl1QkL5iOTydNosbVOIXTg-?inc=artist-credits+labels+recordings+release-groups+isrcs"
              "&fmt=json&toc=1+4+84450+150+18765+39810+61222");
    EXPECT_EQ(run.requests[0].Header("user-agent"), fixture::UserAgent);
}

TEST(MusicBrainzClient, FindsEveryEditionAndEveryMediumThatCarriesTheDisc) {
    // Two editions share the disc ID.
    const LookupRun editions = LookUpAnswering(JsonReply(WithSecondEdition(fixture::ExactDisc())));
    ASSERT_EQ(editions.result.releases.size(), 2u);
    EXPECT_EQ(editions.result.releases[1].musicBrainzReleaseId, "77aa0000-0000-4000-8000-000000000002");
    EXPECT_EQ(editions.result.releases[1].country, "XE");

    // Identical discs: the ID sits on both media of one release.
    Json twice = fixture::ExactDisc();
    Json& media = twice["releases"][0]["media"];
    media[0]["tracks"] = media[1]["tracks"];
    media[0]["track-count"] = 4;
    media[0]["discs"] = media[1]["discs"];
    const LookupRun both = LookUpAnswering(JsonReply(twice));
    ASSERT_EQ(both.result.releases.size(), 2u);
    EXPECT_EQ(both.result.releases[0].discNumber, 1);
    EXPECT_EQ(both.result.releases[1].discNumber, 2);
}

TEST(MusicBrainzClient, SimilarDiscsAreKeptOnlyWhenTheirTracksLineUp) {
    Json release = fixture::ExactDisc()["releases"][0];
    for (Json& medium : release["media"]) medium["discs"] = Json::array();
    Json longer = release;  // a medium 2 whose second track is 30 s longer
    longer["id"] = "longer";
    longer["media"][1]["tracks"][1]["length"] = 310600;
    const Json fuzzy = {{"release-count", 2}, {"release-offset", 0}, {"releases", {release, longer}}};

    const LookupRun run = LookUpAnswering(JsonReply(fuzzy));
    ASSERT_EQ(run.result.status, LookupStatus::Found);
    // Medium 1 has two tracks, not four; the longer pressing is too far off.
    ASSERT_EQ(run.result.releases.size(), 1u);
    EXPECT_EQ(run.result.releases[0].match, Match::Similar);
    EXPECT_EQ(run.result.releases[0].discNumber, 2);
    EXPECT_EQ(run.result.releases[0].musicBrainzDiscId, "");
}

TEST(MusicBrainzClient, ACdStubIsLabelledAsSuch) {
    const Json stub = {{"id", "mJH7FLl1QkL5iOTydNosbVOIXTg-"},
                       {"title", "Lanterns (disc 2)"},
                       {"artist", "Quiet Harbour"},
                       {"barcode", nullptr},
                       {"disambiguation", ""},
                       {"track-count", 4},
                       {"tracks",
                        {{{"title", "Undertow"}, {"artist", nullptr}, {"length", 248200}},
                         {{"title", "Salt Lines"}, {"artist", "Mira Holm"}, {"length", 280600}},
                         {{"title", "Pier Lights"}, {"artist", nullptr}, {"length", 285493}},
                         {{"title", "Harbour\u001b[2J Song"}, {"artist", nullptr}, {"length", 309707}}}}};
    const LookupRun run = LookUpAnswering(JsonReply(stub));
    ASSERT_EQ(run.result.releases.size(), 1u);
    const metadata::DiscMetadata& release = run.result.releases[0];
    EXPECT_EQ(release.source, Source::CdStub);
    EXPECT_EQ(release.match, Match::Stub);
    EXPECT_EQ(release.album.source, Source::CdStub);
    EXPECT_EQ(release.albumArtist.value, "Quiet Harbour");
    EXPECT_EQ(release.Track(2).artist.value, "Mira Holm");
    // A terminal escape in the text is dropped, the rest kept as data.
    EXPECT_EQ(release.Track(4).title.value, "Harbour[2J Song");
}

TEST(MusicBrainzClient, AnswersThatAreNotAMatchEachSayWhatHappened) {
    Reply truncated = JsonReply(fixture::ExactDisc());
    truncated.cutBodyAt = truncated.body.size() / 2;
    Reply cut = JsonReply(fixture::ExactDisc());
    cut.body.resize(cut.body.size() / 2);  // a whole reply of half a document
    const fixture::FailureCase cases[] = {
        {"404", JsonReply({{"error", "Not Found"}}, 404), LookupStatus::NotFound, "does not know this disc"},
        {"400", JsonReply({{"error", "Invalid discid."}}, 400), LookupStatus::Failed, "refused the request"},
        {"500", Reply::Status(500, "oops"), LookupStatus::Failed, "HTTP status 500"},
        {"cut short", truncated, LookupStatus::Failed, "MusicBrainz: "},
        {"half a document", cut, LookupStatus::Failed, "not valid JSON"},
        {"garbage", Reply::Status(200, "<html>maintenance</html>"), LookupStatus::Failed, "not valid JSON"},
        {"other JSON", JsonReply({{"hello", 1}}), LookupStatus::Failed, "unknown kind"},
        {"empty fuzzy list", JsonReply({{"release-count", 0}, {"releases", Json::array()}}), LookupStatus::NotFound,
         "does not know"},
        {"wrong types", JsonReply({{"offsets", 1}, {"releases", {{{"media", "x"}, {"title", 3}}}}}),
         LookupStatus::NotFound, "does not know"},
        {"never answers", Reply::Hang(), LookupStatus::Failed, "MusicBrainz: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LookupRun run = LookUpAnswering(c.reply);
        EXPECT_EQ(run.result.status, c.status);
        EXPECT_TRUE(run.result.releases.empty());
        EXPECT_NE(run.result.message.find(c.message), std::string::npos) << run.result.message;
    }
}

TEST(MusicBrainzClient, ABusyServerIsAskedAgainAfterLongerWaitsAndNeverReadAsNotFound) {
    const Reply busy = Reply::Status(503, "slow down");
    const LookupRun recovers = LookUpWith([&](int call) { return call < 2 ? busy : JsonReply(fixture::ExactDisc()); });
    EXPECT_EQ(recovers.result.status, LookupStatus::Found);
    EXPECT_EQ(recovers.requests.size(), 3u);
    EXPECT_EQ(recovers.sleeps, (std::vector<std::chrono::milliseconds>{2000ms, 4000ms}));

    const LookupRun stays = LookUpAnswering(busy);
    EXPECT_EQ(stays.result.status, LookupStatus::Busy);
    EXPECT_EQ(stays.requests.size(), 1u + metadata::MusicBrainzClient::BusyRetries);
    EXPECT_NE(stays.result.message.find("busy"), std::string::npos);
}

TEST(MusicBrainzClient, EveryRequestWaitsItsTurnOnTheSharedPacer) {
    TLocalHttpServer server;
    server.SetHandler([](const TLocalHttpServer::Request&) { return Reply::Status(503); });
    const net::HttpClient http(fixture::QuickHttp());
    RecordingPacer paced;
    const metadata::MusicBrainzClient client(server.BaseUrl(), http, paced.pacer, [](auto) {});
    client.LookUp(fixture::Medium2Ids(), fixture::Medium2Toc());
    client.LookUp(fixture::Medium2Ids(), fixture::Medium2Toc());

    EXPECT_EQ(server.Requests().size(), 2u * (1 + metadata::MusicBrainzClient::BusyRetries));
    // Six requests, each started a second after the one before.
    EXPECT_EQ(paced.now - net::RequestPacer::Clock::time_point{}, 5s);
    // The process's pacer is one object.
    EXPECT_EQ(&metadata::MusicBrainzPacer(), &metadata::MusicBrainzPacer());
}
