// Rips of discs read through simulated drives with faults: the read
// strategy reads a clean disc the database knows once, reads again only the
// track that needs it, settles flaky sectors with or without C2 and behind
// a cache, corrects jitter, and reports what it could not settle where it
// lies, as a damaged track.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../verify/DbarFixture.h"
#include "CliRipFixture.h"
#include "support/LocalHttpServer.h"
#include "support/WavData.h"

namespace fs = std::filesystem;

namespace {

using Reply = TLocalHttpServer::Reply;

// Three tracks: sectors 0-459, 460-917 and 918-1387.
const discimage::TDiscLayout kDisc = ThreeShortTracks();
constexpr int32_t kTrack2First = 460;
constexpr int64_t kSamplesPerSector = 588;

class RipDamagedDisc : public TCliRipTest {
protected:
    void SetUp() override { MakeDisc(kDisc); }

    // The drive beside the image: `settings` one a line, as a .drive file holds them.
    void Drive(const std::string& settings) const {
        std::ofstream(cli_.Folder().File("disc.drive")) << "speed 24\n" << settings << "\n";
    }

    // The database answers with the disc's true checksums.
    void ServeDatabase() {
        const std::vector<int32_t> starts = discimage::TrackStartSectors(kDisc);
        const std::vector<char> image = ReadWholeFile(discimage::BinPathFor(cue_));
        Reply answer;
        answer.body = fixture::Dbar(fixture::TrueChunks(image, starts));
        server_.Serve({{"/accuraterip/" + fixture::AudioDiscId(starts).DatabasePath(), answer}});
    }

    TCliResult Rip(const TArgs& extra = {}) const {
        TArgs args = {"--format", "wav", "--metadata", "none", "--accuraterip-url", server_.BaseUrl() + "/accuraterip"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunRip(args);
    }

    nlohmann::json Log() const {
        const auto raw = ReadWholeFile(Out("Lorvane rip.json"));
        return nlohmann::json::parse(raw.begin(), raw.end());
    }

    // Whether track `track`'s file holds exactly the image's audio of it.
    bool BitExact(int32_t track) const {
        const std::vector<int32_t> starts = discimage::TrackStartSectors(kDisc);
        const std::vector<char> image = ReadWholeFile(discimage::BinPathFor(cue_));
        const auto first = static_cast<std::ptrdiff_t>(starts[static_cast<std::size_t>(track - 1)]) * discimage::SectorBytes;
        const auto end = static_cast<std::ptrdiff_t>(starts[static_cast<std::size_t>(track)]) * discimage::SectorBytes;
        const std::vector<char> expected(image.begin() + first, image.begin() + end);
        return WavDataChunk(ReadWholeFile(Out("Track" + std::to_string(track) + ".wav"))) == expected;
    }

    // A track read once, sector by sector, with no read more.
    static void ExpectReadOnce(const nlohmann::json& track) {
        SCOPED_TRACE("track " + track["number"].dump());
        EXPECT_EQ(track["read"]["mode"], "burst");
        EXPECT_EQ(track["read"]["sector_reads"], track["read"]["sectors"]);
        EXPECT_EQ(track["read"]["reread_sectors"], 0);
        EXPECT_EQ(track["verdict"], "accurate");
    }

    TLocalHttpServer server_;
};

}  // namespace

TEST_F(RipDamagedDisc, ACleanDiscTheDatabaseKnowsIsReadOnceAndBitExact) {
    Drive("cache 1000");
    ServeDatabase();
    const TCliResult rip = Rip();
    ASSERT_EQ(rip.ExitCode, 0) << rip.Err;
    const nlohmann::json log = Log();
    for (const nlohmann::json& track : log["tracks"]) ExpectReadOnce(track);
    for (int32_t track = 1; track <= 3; ++track) EXPECT_TRUE(BitExact(track)) << "track " << track;
    EXPECT_EQ(log["drive"]["c2"], true);
    EXPECT_EQ(log["drive"]["cache_sectors"], 1000);
    EXPECT_GT(log["drive_seconds"].get<double>(), 0.0);
}

TEST_F(RipDamagedDisc, AFlakyRangeIsRecoveredWithReReadsOnlyInItsTrackAndItsC2Counted) {
    Drive("damage 600-620 flaky");
    ServeDatabase();
    const TCliResult rip = Rip();
    ASSERT_EQ(rip.ExitCode, 0) << rip.Err;
    const nlohmann::json log = Log();
    ExpectReadOnce(log["tracks"][0]);
    ExpectReadOnce(log["tracks"][2]);
    const nlohmann::json& damaged = log["tracks"][1];
    EXPECT_EQ(damaged["verdict"], "accurate");
    EXPECT_EQ(damaged["read"]["mode"], "secure");
    EXPECT_GT(damaged["read"]["c2_sectors"].get<int>(), 0);
    EXPECT_LE(damaged["read"]["c2_sectors"].get<int>(), 21);
    EXPECT_EQ(damaged["read"]["unrecovered_samples"], 0);
    EXPECT_TRUE(BitExact(2));
}

TEST_F(RipDamagedDisc, FlakySectorsWithoutC2AreSettledByComparingReads) {
    Drive("c2 no\ndamage 600-620 flaky-noc2");
    const TCliResult rip = Rip({"--no-accuraterip", "--tracks", "2"});
    ASSERT_EQ(rip.ExitCode, 0) << rip.Err;
    const nlohmann::json track = Log()["tracks"][0];
    EXPECT_EQ(track["verdict"], "copy ok");
    EXPECT_EQ(track["read"]["c2_sectors"], 0);
    EXPECT_EQ(track["read"]["unrecovered_samples"], 0);
    EXPECT_TRUE(BitExact(2));
}

TEST_F(RipDamagedDisc, ACacheThatWouldHideAReReadIsDefeated) {
    // The whole track fits in the cache: a re-read straight after the first
    // read would return the same wrong bytes, and the two would agree.
    Drive("c2 no\ncache 1000\ndamage 600-620 flaky-noc2");
    const TCliResult rip = Rip({"--no-accuraterip", "--tracks", "2"});
    ASSERT_EQ(rip.ExitCode, 0) << rip.Err;
    EXPECT_EQ(Log()["tracks"][0]["verdict"], "copy ok");
    EXPECT_TRUE(BitExact(2));
}

TEST_F(RipDamagedDisc, JitterIsCorrected) {
    Drive("damage 600-610 jitter");
    ServeDatabase();
    const TCliResult rip = Rip({"--tracks", "2"});
    ASSERT_EQ(rip.ExitCode, 0) << rip.Err;
    EXPECT_EQ(Log()["tracks"][0]["verdict"], "accurate");
    EXPECT_TRUE(BitExact(2));
}

TEST_F(RipDamagedDisc, WrongBytesThatEveryReadRepeatsAreCaughtByTheDatabase) {
    Drive("damage 600-605 wrong");
    ServeDatabase();
    const TCliResult rip = Rip({"--tracks", "2"});
    EXPECT_EQ(rip.ExitCode, 3) << rip.Err;
    const nlohmann::json track = Log()["tracks"][0];
    EXPECT_EQ(track["verdict"], "not accurate");
    EXPECT_EQ(track["accuraterip"]["status"], "not accurate");
}

TEST_F(RipDamagedDisc, AnUnreadableRangeIsReportedWhereItLiesAndTheTrackIsDamaged) {
    Drive("damage 700-709 unreadable");
    ServeDatabase();
    const TCliResult rip = Rip();
    EXPECT_EQ(rip.ExitCode, 3) << rip.Err;
    EXPECT_NE(rip.Out.find("Track 2: AccurateRip Not accurate"), std::string::npos) << rip.Out;
    EXPECT_NE(rip.Out.find("damaged: "), std::string::npos) << rip.Out;
    const nlohmann::json log = Log();
    EXPECT_EQ(log["tracks"][0]["verdict"], "accurate");
    EXPECT_EQ(log["tracks"][2]["verdict"], "accurate");
    const nlohmann::json& damaged = log["tracks"][1];
    EXPECT_EQ(damaged["verdict"], "damaged");
    ASSERT_EQ(damaged["read"]["suspicious"].size(), 1u);
    const nlohmann::json& place = damaged["read"]["suspicious"][0];
    const int64_t first = (700 - kTrack2First) * kSamplesPerSector;
    EXPECT_NEAR(place["first_sample"].get<int64_t>(), first, kSamplesPerSector);
    EXPECT_NEAR(place["samples"].get<int64_t>(), 10 * kSamplesPerSector, 2 * kSamplesPerSector);
    EXPECT_EQ(damaged["read"]["unrecovered_samples"], place["samples"]);
    EXPECT_EQ(place["start"], "0:03.15");  // sector 240 of the track: 3 s and 15 frames
    EXPECT_TRUE(fs::exists(Out("Track2.wav")));
    EXPECT_NE(Text("Lorvane rip.log").find("Verdict: damaged"), std::string::npos);

    // Told to fail a damaged track, the rip writes none of it.
    fs::remove_all(out_);
    fs::create_directories(out_);
    const TCliResult refused = Rip({"--on-damage", "fail"});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Err.find("damaged"), std::string::npos) << refused.Err;
    EXPECT_FALSE(fs::exists(Out("Track2.wav")));
    EXPECT_TRUE(fs::exists(Out("Track1.wav")));
    // The reads kept while each track was read went with it, the failed one's too.
    for (const auto& entry : fs::directory_iterator(out_))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".lorvane-spool")) << entry.path();
}
