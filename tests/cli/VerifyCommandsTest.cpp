// Verified rips from the command line: AccurateRip verdicts from a local
// database, the rip log and its check, Test & Copy, read offsets, and offset
// detection on an image whose audio was shifted as a drive would shift it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../verify/DbarFixture.h"
#include "CliRipFixture.h"
#include "support/Ffprobe.h"
#include "support/WavData.h"
#include "support/LocalHttpServer.h"
#include "verify/AccurateRipDiscId.h"
#include "verify/DriveOffsetStore.h"
#include "verify/TrackChecksummer.h"

namespace fs = std::filesystem;

namespace {

using TArgs = std::vector<std::string>;
using Reply = TLocalHttpServer::Reply;
using namespace verify;

// Three tracks long enough for the offset-finding checksum.
const discimage::TDiscLayout kVerifiedDisc = ThreeShortTracks();

class VerifyCommands : public TCliRipTest {
protected:
    void SetUp() override {
        MakeDisc(kVerifiedDisc);
        trueBin_ = ReadWholeFile(discimage::BinPathFor(cue_));
        id_ = fixture::AudioDiscId(discimage::TrackStartSectors(kVerifiedDisc));
        path_ = "/accuraterip/" + id_.DatabasePath();
    }

    // The disc's true checksums, as the database's two chunks (v1, then v2).
    std::vector<DbarChunk> TrueChunks() const { return fixture::TrueChunks(trueBin_, discimage::TrackStartSectors(kVerifiedDisc)); }

    void ServeDatabase(const std::vector<DbarChunk>& chunks) {
        Reply answer;
        answer.body = fixture::Dbar(chunks);
        server_.Serve({{path_, answer}});
    }

    TCliResult Rip(const TArgs& extra) const {
        TArgs args = {"--format", "wav", "--accuraterip-url", server_.BaseUrl() + "/accuraterip"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunRip(args);
    }

    nlohmann::json LogJson() const {
        const auto raw = ReadWholeFile(fs::path(out_) / "Lorvane rip.json");
        return nlohmann::json::parse(raw.begin(), raw.end());
    }

    TLocalHttpServer server_;
    std::string path_;
    std::vector<char> trueBin_;
    AccurateRipDiscId id_;
};

}  // namespace

TEST_F(VerifyCommands, AccurateRipAndTheLogAndItsCheck) {
    ServeDatabase(TrueChunks());
    const TCliResult result = Rip({"--test-and-copy"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    for (int track = 1; track <= 3; ++track) {
        EXPECT_NE(result.Out.find("Track " + std::to_string(track) + ": AccurateRip Accurate (12)"), std::string::npos)
            << result.Out;
    }
    EXPECT_NE(result.Out.find("All 3 tracks accurate."), std::string::npos) << result.Out;
    EXPECT_EQ(server_.Requests().size(), 1u);  // one request for the disc

    const nlohmann::json json = LogJson();
    EXPECT_EQ(json["accuraterip_id"], id_.Text());
    EXPECT_EQ(json["read_offset"], 0);
    EXPECT_EQ(json["test_and_copy"], true);
    ASSERT_EQ(json["tracks"].size(), 3u);
    for (const auto& track : json["tracks"]) {
        EXPECT_EQ(track["accuraterip"]["status"], "accurate");
        EXPECT_EQ(track["accuraterip"]["version"], 2);
        EXPECT_EQ(track["test_crc32"], track["crc32"]);
    }
    EXPECT_EQ(json["tracks"][1]["file"], "Track2.wav");

    const std::string log = (fs::path(out_) / "Lorvane rip.log").string();
    EXPECT_EQ(cli_.Run({"verify-log", log}).ExitCode, 0);
    auto text = ReadWholeFile(log);
    std::string edited(text.begin(), text.end());
    edited.replace(edited.find("Accurate (12)"), 13, "Accurate (99)");
    std::ofstream(log, std::ios::binary | std::ios::trunc) << edited;
    const TCliResult check = cli_.Run({"verify-log", log});
    EXPECT_EQ(check.ExitCode, 1);
    EXPECT_NE(check.Err.find("was edited"), std::string::npos) << check.Err;
}

TEST_F(VerifyCommands, ADamagedEntryFailsItsTrackWithExitStatus3) {
    std::vector<DbarChunk> chunks = TrueChunks();
    chunks[0].tracks[1].checksum ^= 0x8000;
    chunks[1].tracks[1].checksum ^= 0x8000;
    ServeDatabase(chunks);
    const TCliResult result = Rip({});
    EXPECT_EQ(result.ExitCode, 3) << result.Err;
    EXPECT_NE(result.Out.find("Track 1: AccurateRip Accurate (12)"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("Track 2: AccurateRip Not accurate"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("Track 3: AccurateRip Accurate (12)"), std::string::npos) << result.Out;
    EXPECT_EQ(LogJson()["tracks"][1]["accuraterip"]["status"], "not accurate");
    // Every file is still complete, its track's verdict in its tags.
    const std::vector<std::pair<std::string, std::string>> verdicts{
        {"Track1.wav", "Accurate (12)"}, {"Track2.wav", "Not accurate"}, {"Track3.wav", "Accurate (12)"}};
    for (const auto& [name, verdict] : verdicts)
        EXPECT_EQ(Probe(fs::path(out_) / name, "format_tags=AccurateRipResult")["TAG:AccurateRipResult"], verdict) << name;
}

// --json: stdout holds one document and nothing else; the verdicts go to stderr.
TEST_F(VerifyCommands, RipAndVerifyPrintOneJsonDocument) {
    std::vector<DbarChunk> chunks = TrueChunks();
    chunks[0].tracks[1].checksum ^= 0x8000;
    chunks[1].tracks[1].checksum ^= 0x8000;
    ServeDatabase(chunks);
    const TCliResult rip = Rip({"--json"});
    EXPECT_EQ(rip.ExitCode, 3) << rip.Err;
    const nlohmann::json summary = nlohmann::json::parse(rip.Out);
    EXPECT_EQ(summary["complete"], true);
    EXPECT_EQ(summary["verified"], false);
    EXPECT_EQ(summary["not_ripped"], nlohmann::json::array());
    EXPECT_EQ(summary["log"], LogJson()) << "the summary's log is the rip's JSON log";
    EXPECT_NE(rip.Err.find("Track 2: AccurateRip Not accurate"), std::string::npos) << rip.Err;

    const std::string log = (fs::path(out_) / "Lorvane rip.log").string();
    const TCliResult intact = cli_.Run({"verify", log, "--json"});
    EXPECT_EQ(intact.ExitCode, 0) << intact.Err;
    const nlohmann::json audit = nlohmann::json::parse(intact.Out);
    EXPECT_EQ(audit["log"], log);
    EXPECT_EQ(audit["changed"], false);
    ASSERT_EQ(audit["files"].size(), 3u);
    EXPECT_EQ(audit["files"][1]["track"], 2);
    EXPECT_EQ(audit["files"][1]["file"], "Track2.wav");
    EXPECT_EQ(audit["files"][1]["verdict"], "unchanged since the rip");

    const std::string wav = (fs::path(out_) / "Track2.wav").string();
    const std::string crc = LogJson()["tracks"][1]["crc32"];
    const TCliResult files =
        cli_.Run({"verify", wav, "/nowhere/gone.flac", "--expect-crc32", "1=" + crc, "--json"});
    EXPECT_EQ(files.ExitCode, 1) << "a file that cannot be read fails the command";
    const nlohmann::json checked = nlohmann::json::parse(files.Out);
    ASSERT_EQ(checked["files"].size(), 2u);
    EXPECT_EQ(checked["files"][0]["checkable"], true);
    EXPECT_EQ(checked["files"][0]["crc32"], crc);
    EXPECT_EQ(checked["files"][0]["unchanged"], true);
    EXPECT_EQ(checked["files"][0]["error"], nullptr);
    EXPECT_EQ(checked["files"][1]["crc32"], nullptr);
    EXPECT_NE(checked["files"][1]["error"], nullptr);
    EXPECT_NE(files.Err.find("gone.flac"), std::string::npos) << files.Err;
}

TEST_F(VerifyCommands, UnknownDiscOrNoDatabase) {
    server_.Serve({});  // 404 for everything
    const TCliResult unknown = Rip({"--tracks", "2"});
    EXPECT_EQ(unknown.ExitCode, 0) << unknown.Err;
    EXPECT_NE(unknown.Out.find("Track 2: AccurateRip Not in database"), std::string::npos) << unknown.Out;

    const TCliResult off = Rip({"--tracks", "2", "--no-accuraterip"});
    EXPECT_EQ(off.ExitCode, 0) << off.Err;
    EXPECT_NE(off.Out.find("Track 2: AccurateRip Off"), std::string::npos) << off.Out;
    EXPECT_EQ(LogJson()["tracks"][0]["accuraterip"]["status"], "off");
    // No verdict, no tag.
    EXPECT_TRUE(Probe(fs::path(out_) / "Track2.wav", "format_tags=AccurateRipResult").empty());
    EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(VerifyCommands, OffsetIsDetectedOnAShiftedImageStoredAndCorrectedWhileRipping) {
    ServeDatabase(TrueChunks());
    // A drive with read offset +667 returns at position p the audio of p − 667.
    constexpr int Offset = 667;
    std::vector<char> shifted(trueBin_.size(), '\0');
    std::copy(trueBin_.begin(), trueBin_.end() - Offset * 4, shifted.begin() + Offset * 4);
    std::ofstream(discimage::BinPathFor(cue_), std::ios::binary | std::ios::trunc)
        .write(shifted.data(), static_cast<std::streamsize>(shifted.size()));

    const TCliResult found =
        cli_.Run({"offset", "--image", cue_, "--accuraterip-url", server_.BaseUrl() + "/accuraterip", "--save"});
    ASSERT_EQ(found.ExitCode, 0) << found.Err;
    EXPECT_NE(found.Out.find("Read offset +667 samples: 3 of 3 tracks agree"), std::string::npos) << found.Out;

    // The rip takes the stored offset and gives the true audio back, silence
    // where the shift reaches past the disc's end.
    const TCliResult rip = Rip({});
    ASSERT_EQ(rip.ExitCode, 0) << rip.Err;
    EXPECT_EQ(LogJson()["read_offset"], Offset);
    const auto starts = discimage::TrackStartSectors(kVerifiedDisc);
    for (int track = 1; track <= 3; ++track) {
        const auto file = ReadWholeFile(fs::path(out_) / ("Track" + std::to_string(track) + ".wav"));
        std::vector<char> expected(trueBin_.begin() + starts[track - 1] * 2352, trueBin_.begin() + starts[track] * 2352);
        if (track == 3) std::fill(expected.end() - Offset * 4, expected.end(), '\0');
        EXPECT_TRUE(WavDataChunk(file) == expected) << track;
        EXPECT_NE(rip.Out.find("Track " + std::to_string(track) + ": AccurateRip Accurate"), std::string::npos);
    }

    // --offset overrides the stored one; a disc the database lacks is said so.
    EXPECT_EQ(Rip({"--tracks", "1", "--offset", "-5"}).ExitCode, 3);
    EXPECT_EQ(LogJson()["read_offset"], -5);
    server_.Serve({});
    const TCliResult unknown = cli_.Run({"offset", "--image", cue_, "--accuraterip-url", server_.BaseUrl()});
    EXPECT_EQ(unknown.ExitCode, 1);
    EXPECT_NE(unknown.Err.find("does not know this disc"), std::string::npos) << unknown.Err;
}

TEST_F(VerifyCommands, UnconfirmedEntriesAndUnusableAnswersAreNoSuccess) {
    // Track 2's entries all of confidence 0: the disc is in the database, the track matches nothing.
    std::vector<DbarChunk> chunks = TrueChunks();
    for (DbarChunk& chunk : chunks) {
        chunk.tracks[1].confidence = 0;
        chunk.tracks[1].checksum ^= 0x8000;
    }
    ServeDatabase(chunks);
    const TCliResult unconfirmed = Rip({"--tracks", "2"});
    EXPECT_EQ(unconfirmed.ExitCode, 3) << unconfirmed.Err;
    EXPECT_NE(unconfirmed.Out.find("Track 2: AccurateRip Not accurate"), std::string::npos) << unconfirmed.Out;
    EXPECT_EQ(LogJson()["tracks"][0]["accuraterip"]["confidence"], 0);

    // An answer cut inside its chunk, and one for another disc.
    const std::string whole = fixture::Dbar(TrueChunks());
    std::vector<DbarChunk> foreign = TrueChunks();
    for (DbarChunk& chunk : foreign) chunk.id.id1 ^= 1;
    for (const std::string& body : {whole.substr(0, whole.size() - 3), fixture::Dbar(foreign)}) {
        Reply answer;
        answer.body = body;
        server_.Serve({{path_, answer}});
        const TCliResult unusable = Rip({"--tracks", "2", "--existing", "overwrite"});
        EXPECT_EQ(unusable.ExitCode, 3) << unusable.Err;
        EXPECT_NE(unusable.Out.find("Track 2: AccurateRip Database answer unusable"), std::string::npos)
            << unusable.Out;
        EXPECT_EQ(LogJson()["tracks"][0]["accuraterip"]["status"], "database answer unusable");
    }
}
