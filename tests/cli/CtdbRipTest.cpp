// Rips checked and repaired against the CUETools database from the command
// line: a local stand-in of the database answers the lookup and the parity
// file (made from the clean disc by the tests' own encoder), and one of
// AccurateRip the clean disc's checksums. A disc with a wrong stretch of
// sectors in one track ends with files made from the exact audio; one with
// too long a stretch is reported as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../verify/CtdbFixture.h"
#include "../verify/DbarFixture.h"
#include "CliRipFixture.h"
#include "support/FfmpegPcm.h"
#include "support/Ffprobe.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"

namespace fs = std::filesystem;

namespace {

using discimage::TSignal;
using Reply = TLocalHttpServer::Reply;
using TArgs = std::vector<std::string>;

const discimage::TDiscLayout kDisc = ThreeShortTracks();

class CtdbRip : public TCliRipTest {
protected:
    void SetUp() override {
        MakeDisc(kDisc);
        clean_ = ReadWholeFile(discimage::BinPathFor(cue_));
        const std::vector<int32_t> starts = discimage::TrackStartSectors(kDisc);
        ServeDatabases(starts);
    }

    // The database's entry for the clean disc, its parity, and AccurateRip's checksums.
    void ServeDatabases(const std::vector<int32_t>& starts) {
        const ctdb_fixture::TDatabaseAnswers answers = ctdb_fixture::DatabaseAnswers(clean_, starts, "/ctdb/parity/41");
        const std::string lookup = answers.Lookup;
        const std::string parity = answers.Parity;
        const std::string accurateRip = "/accuraterip/" + fixture::AudioDiscId(starts).DatabasePath();
        const std::string dbar = fixture::Dbar(fixture::TrueChunks(clean_, starts));
        server_.SetHandler([lookup, parity, accurateRip, dbar](const TLocalHttpServer::Request& request) {
            if (request.target.rfind("/ctdb/lookup2.php?", 0) == 0) {
                Reply reply;
                reply.body = lookup;
                reply.contentType = "text/xml";
                return reply;
            }
            if (request.target == "/ctdb/parity/41") return Reply::File(parity);
            if (request.target == accurateRip) {
                Reply reply;
                reply.body = dbar;
                return reply;
            }
            return Reply::Status(404);
        });
    }

    // The image's sectors [first, end) read wrong: every byte changed.
    void Damage(int32_t first, int32_t end) const {
        std::vector<char> bin = clean_;
        for (std::size_t at = std::size_t(first) * 2352; at < std::size_t(end) * 2352; ++at) bin[at] = char(bin[at] ^ 0x5A);
        Write(discimage::BinPathFor(cue_), bin);
    }

    static void Write(const std::string& path, const std::vector<char>& bytes) {
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    TCliResult Rip(const std::string& out, const TArgs& extra = {}) const {
        TArgs args = {"rip", "--image", cue_, "--out", out, "--format", "flac,mp3", "--metadata", "none",
                      "--accuraterip-url", server_.BaseUrl() + "/accuraterip", "--ctdb-url", server_.BaseUrl() + "/ctdb"};
        args.insert(args.end(), extra.begin(), extra.end());
        return cli_.Run(args);
    }

    nlohmann::json LogJson(const std::string& out, const std::string& name = "Lorvane rip.json") const {
        const auto raw = ReadWholeFile((fs::path(out) / name).string());
        return nlohmann::json::parse(raw.begin(), raw.end());
    }

    TCliResult Repair(const std::string& log) const {
        return cli_.Run({"repair", log, "--ctdb-url", server_.BaseUrl() + "/ctdb", "--accuraterip-url",
                         server_.BaseUrl() + "/accuraterip"});
    }

    // The files of `extension` in `out`, by name (the tracks' order).
    static std::vector<std::string> Files(const std::string& out, const std::string& extension) {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(out))
            if (entry.path().extension() == extension) files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    std::vector<char> CleanTrack(std::size_t index) const {
        const std::vector<int32_t> starts = discimage::TrackStartSectors(kDisc);
        return {clean_.begin() + std::ptrdiff_t(starts[index]) * 2352, clean_.begin() + std::ptrdiff_t(starts[index + 1]) * 2352};
    }

    TLocalHttpServer server_;
    std::vector<char> clean_;
};

}  // namespace

TEST_F(CtdbRip, ACleanDiscIsAccurateInBothDatabases) {
    const TCliResult result = Rip(out_);
    ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find("Track 2: Accurate (AR 12, CTDB 7/7)"), std::string::npos) << result.Out;
    const nlohmann::json log = LogJson(out_);
    EXPECT_EQ(log["ctdb"]["status"], "accurate");
    EXPECT_EQ(log["ctdb"]["confidence"], 7);
    EXPECT_EQ(log["tracks"][1]["ctdb"]["status"], "accurate");
    const std::string text = Text("Lorvane rip.log");
    EXPECT_NE(text.find("] found."), std::string::npos) << text;
    EXPECT_NE(text.find("  CTDB: (7/7) Accurately ripped"), std::string::npos) << text;
    // The log is still one the checker accepts.
    const TCliResult check = cli_.Run({"verify-log", (fs::path(out_) / "Lorvane rip.log").string()});
    EXPECT_EQ(check.ExitCode, 0) << check.Out << check.Err;
}

TEST_F(CtdbRip, AWrongStretchIsRepairedInEveryFormat) {
    const std::string cleanOut = cli_.Folder().File("clean");
    ASSERT_EQ(Rip(cleanOut).ExitCode, 0);
    Damage(520, 590);  // 70 sectors of track 2
    const TCliResult result = Rip(out_);
    ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find("Track 2: Repaired (CTDB 7/7)"), std::string::npos) << result.Out;
    const nlohmann::json log = LogJson(out_);
    EXPECT_EQ(log["tracks"][1]["ctdb"]["status"], "repaired");
    EXPECT_EQ(log["tracks"][1]["accuraterip"]["status"], "accurate");  // checked again after the repair
    EXPECT_EQ(log["tracks"][0]["ctdb"]["status"], "accurate");
    EXPECT_NE(Text("Lorvane rip.log").find("  CTDB: (7/7) Repaired 41160 samples @0:00.60-0:01.54"), std::string::npos)
        << Text("Lorvane rip.log");

    const std::vector<std::string> flac = Files(out_, ".flac");
    ASSERT_EQ(flac.size(), 3u);
    const TFfmpegResult repaired = DecodeWithFfmpeg(flac[1]);
    ASSERT_TRUE(repaired.ok) << repaired.errors;
    EXPECT_TRUE(repaired.pcm == CleanTrack(1));
    // The MP3 is the clean disc's MP3: encoded from the same audio.
    const std::vector<std::string> mp3 = Files(out_, ".mp3");
    const std::vector<std::string> cleanMp3 = Files(cleanOut, ".mp3");
    ASSERT_EQ(mp3.size(), 3u);
    ASSERT_EQ(cleanMp3.size(), 3u);
    EXPECT_TRUE(DecodeWithFfmpeg(mp3[1]).pcm == DecodeWithFfmpeg(cleanMp3[1]).pcm);
    // Both formats' files carry the database's confidences, the repaired one's written again too.
    for (const std::string& file : {flac[0], flac[1], mp3[1]}) {
        std::map<std::string, std::string> tags = Probe(file, "format_tags");
        EXPECT_EQ(tags["TAG:CTDBDISCCONFIDENCE"], "7/7") << file;
        EXPECT_EQ(tags["TAG:CTDBTRACKCONFIDENCE"], "7/7") << file;
    }
    // No spool is left beside the files.
    for (const auto& entry : fs::directory_iterator(out_))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".lorvane-spool")) << entry.path();
}

TEST_F(CtdbRip, TooLongAStretchIsReportedNotRepaired) {
    Damage(520, 720);  // 200 sectors: past what the parity can mend
    const TCliResult result = Rip(out_);
    EXPECT_EQ(result.ExitCode, 3) << result.Out << result.Err;
    EXPECT_EQ(result.Out.find("Repaired"), std::string::npos) << result.Out;
    const nlohmann::json log = LogJson(out_);
    EXPECT_EQ(log["tracks"][1]["ctdb"]["status"], "differs");
    EXPECT_EQ(log["tracks"][1]["accuraterip"]["status"], "not accurate");
    EXPECT_EQ(log["tracks"][0]["ctdb"]["status"], "accurate");
    const std::vector<std::string> flac = Files(out_, ".flac");
    ASSERT_EQ(flac.size(), 3u);
    EXPECT_FALSE(DecodeWithFfmpeg(flac[1]).pcm == CleanTrack(1));

    // Verifying only leaves the repairable damage as it is.
    Damage(520, 590);
    const std::string verifyOnly = cli_.Folder().File("verify-only");
    EXPECT_EQ(Rip(verifyOnly, {"--no-repair"}).ExitCode, 3);
    EXPECT_EQ(LogJson(verifyOnly)["tracks"][1]["ctdb"]["status"], "differs");
}

TEST_F(CtdbRip, TheWholeDiscInOneFileIsRepairedToo) {
    Damage(520, 590);
    const TCliResult result = Rip(out_, {"--whole-disc"});
    ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find("Track 2: Repaired (CTDB 7/7)"), std::string::npos) << result.Out;
    EXPECT_EQ(LogJson(out_)["tracks"][1]["accuraterip"]["status"], "accurate");
    const std::vector<std::string> flac = Files(out_, ".flac");
    ASSERT_EQ(flac.size(), 1u);
    EXPECT_TRUE(DecodeWithFfmpeg(flac[0]).pcm == clean_);
    // Its loudness is the clean disc's, measured on the repaired audio, in its tags and the log.
    Write(discimage::BinPathFor(cue_), clean_);
    const std::string cleanOut = cli_.Folder().File("clean");
    ASSERT_EQ(Rip(cleanOut, {"--whole-disc"}).ExitCode, 0);
    std::map<std::string, std::string> repaired = Probe(flac[0], "format_tags");
    std::map<std::string, std::string> clean = Probe(Files(cleanOut, ".flac").at(0), "format_tags");
    for (const char* tag : {"TAG:REPLAYGAIN_TRACK_GAIN", "TAG:REPLAYGAIN_TRACK_PEAK", "TAG:REPLAYGAIN_ALBUM_GAIN"}) {
        EXPECT_FALSE(clean[tag].empty()) << tag;
        EXPECT_EQ(repaired[tag], clean[tag]) << tag;
    }
    EXPECT_EQ(LogJson(out_)["album_loudness"], LogJson(cleanOut)["album_loudness"]);
}

TEST_F(CtdbRip, RepairMendsTheLosslessFilesOfAnEarlierRip) {
    Damage(520, 590);
    ASSERT_EQ(Rip(out_, {"--no-repair"}).ExitCode, 3);
    const std::string oldLog = Out("Lorvane rip.log");
    const std::string oldText = Text("Lorvane rip.log");

    const std::vector<std::string> mp3 = Files(out_, ".mp3");
    ASSERT_EQ(mp3.size(), 3u);
    const std::vector<char> oldMp3 = ReadFileBytes<std::vector<char>>(mp3[1]);

    const TCliResult result = Repair(oldLog);
    ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find("Track 2: repaired"), std::string::npos) << result.Out;
    const std::vector<std::string> flac = Files(out_, ".flac");
    ASSERT_EQ(flac.size(), 3u);  // no .damaged file is left once the new one is read back
    EXPECT_TRUE(DecodeWithFfmpeg(flac[1]).pcm == CleanTrack(1));
    // AccurateRip is asked again and confirms the repaired track; its MP3,
    // whose encoder settings the log does not hold, stays as it was, named
    // in the new log, which says it was not repaired.
    const nlohmann::json newJson = LogJson(out_, "Lorvane rip (repaired).json");
    EXPECT_EQ(newJson["tracks"][1]["accuraterip"]["status"], "accurate");
    EXPECT_EQ(newJson["tracks"][1]["ctdb"]["status"], "repaired");
    EXPECT_EQ(newJson["tracks"][1]["files"],
              nlohmann::json::array({fs::path(flac[1]).filename().string(), fs::path(mp3[1]).filename().string()}));
    EXPECT_TRUE(ReadFileBytes<std::vector<char>>(mp3[1]) == oldMp3);
    // The old log is untouched and still intact; the new one names it and is intact too.
    EXPECT_EQ(Text("Lorvane rip.log"), oldText);
    EXPECT_EQ(cli_.Run({"verify-log", oldLog}).ExitCode, 0);
    const std::string newLog = Out("Lorvane rip (repaired).log");
    EXPECT_EQ(cli_.Run({"verify-log", newLog}).ExitCode, 0);
    const std::string newText = Text("Lorvane rip (repaired).log");
    EXPECT_NE(newText.find("Repairs the rip logged in: Lorvane rip.log\n"), std::string::npos) << newText;
    EXPECT_NE(newText.find("  CTDB: (7/7) Repaired 41160 samples @0:00.60-0:01.54"), std::string::npos) << newText;
    EXPECT_NE(newText.find("CTDB: not repaired, as the log does not record the settings they were encoded with: " +
                           fs::path(mp3[1]).filename().string()),
              std::string::npos)
        << newText;

    // Repaired once, the rip is confirmed as it is.
    const TCliResult again = Repair(newLog);
    EXPECT_EQ(again.ExitCode, 0) << again.Out << again.Err;
    EXPECT_NE(again.Out.find("nothing to repair"), std::string::npos) << again.Out;
}

TEST_F(CtdbRip, RepairMendsAnEarlierRipOfTheWholeDiscInOneFile) {
    Damage(520, 590);
    ASSERT_EQ(Rip(out_, {"--no-repair", "--whole-disc", "--format", "flac"}).ExitCode, 3);
    const std::vector<std::string> flac = Files(out_, ".flac");
    ASSERT_EQ(flac.size(), 1u);
    const std::string cue = ReadFileBytes(Files(out_, ".cue").at(0));

    const TCliResult result = Repair(Out("Lorvane rip.log"));
    ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find("Track 2: repaired"), std::string::npos) << result.Out;
    EXPECT_EQ(Files(out_, ".flac"), flac);
    EXPECT_TRUE(DecodeWithFfmpeg(flac[0]).pcm == clean_);
    EXPECT_EQ(ReadFileBytes(Files(out_, ".cue").at(0)), cue);  // the sheet still names the file
    const nlohmann::json log = LogJson(out_, "Lorvane rip (repaired).json");
    EXPECT_EQ(log["tracks"][1]["accuraterip"]["status"], "accurate");
    EXPECT_EQ(log["tracks"][1]["file_offset_samples"], 460 * 588);
    EXPECT_EQ(cli_.Run({"verify-log", Out("Lorvane rip (repaired).log")}).ExitCode, 0);
}

TEST_F(CtdbRip, GapsMovedToTheirTrackAreCheckedAndRepairedAsTheDatabaseCountsThem) {
    // Track 2 with a gap of two seconds, ripped into its own file.
    const discimage::TDiscLayout gapped{"", "", {{TSignal::Chords, 460, 0, ""},
                                                {TSignal::Noise, 458, 150, "", TSignal::Tone},
                                                {TSignal::Chords, 470, 0, ""}}};
    MakeDisc(gapped);
    clean_ = ReadWholeFile(discimage::BinPathFor(cue_));
    ServeDatabases(discimage::TrackStartSectors(gapped));
    // 70 sectors over track 2's gap, which the databases count with track 1,
    // and the start of track 2 (its INDEX 01 is at 610).
    Damage(560, 630);
    const TCliResult result = Rip(out_, {"--gaps", "prepended"});
    ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find("Track 2: Repaired (CTDB 7/7)"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("Track 1: Repaired (CTDB 7/7)"), std::string::npos) << result.Out;
    // Track 2's file holds its gap and its own sectors: the clean image's sectors 460 to 1068.
    const std::vector<std::string> flac = Files(out_, ".flac");
    ASSERT_EQ(flac.size(), 3u);
    EXPECT_TRUE(DecodeWithFfmpeg(flac[1]).pcm ==
                std::vector<char>(clean_.begin() + 460 * 2352, clean_.begin() + 1068 * 2352));
}
