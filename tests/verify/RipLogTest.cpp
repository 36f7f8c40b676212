// The rip log: its text, its JSON contract, and the checksum that shows an edit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "support/TestDisc.h"
#include "verify/RipLog.h"
#include "verify/RipLogCheck.h"
#include "verify/RipLogReader.h"
#include "verify/Sha256.h"

namespace {

using namespace verify;

// Track lengths are whole sectors of 588 samples: 7056 is 12 sectors, 4116 is 7 and 7644 is 13.
// Only track 2's test CRC differs from its copy CRC, only track 1 has its own loudness, and only
// track 3 matched through v1 at a pressing offset.
RipLogContent SampleLog() {
    RipLogContent log;
    log.program = "Lorvane 1.0.1";
    log.date = "2026-12-15 18:00:00";
    log.drive = "Disc image: demo.cue";
    log.readOffset = 6;
    log.testAndCopy = true;
    log.accurateRipId = "003-0000003f-000000d2-06000003";
    // The three CRCs are read back as crc32, crc32 without nulls and test CRC32, then AccurateRip
    // v1 and v2; here the test CRC equals the copy CRC.
    RipLogTrack first{1, "01 Intro.flac", 7056, 1.0, 0x6315FEF7, 0xE1022B64, 0x6315FEF7, 0x2D16B9C8, 0x2E04CA94,
                      {AccurateRipStatus::Accurate, 12, 2, 0, ""}, {}, true, {}, TLoudness{-6.0111, 0.50027}, std::nullopt, std::nullopt};
    // The test CRC 11111111 differs from the copy CRC, which makes this the one track the text
    // marks as differing; its two extra files appear as "Also ripped to" lines.
    RipLogTrack second{2, "02 Song.flac", 4116, 0.5, 0x71299B73, 0x71299B73, 0x11111111, 0x44FE3D9C, 0x4545801A,
                       {AccurateRipStatus::NotAccurate, 30, 0, 0, ""}, {}, true, {"02 Song.mp3", "02 Song.ogg"},
                       std::nullopt, std::nullopt, std::nullopt};
    // A v1 match at pressing offset -588, one sector's worth of samples before the rip.
    RipLogTrack third{3, "03 End.flac", 7644, 0.25, 0x1DBE9E98, 0x1DBE9E98, 0x1DBE9E98, 0x5235B060, 0x526FEB8D,
                      {AccurateRipStatus::Accurate, 3, 1, -588, ""}, {}, true, {}, std::nullopt, std::nullopt, std::nullopt};
    log.tracks = {first, second, third};
    // The album peak equals track 1's peak, so both loudness lines print the same peak.
    log.albumLoudness = TLoudness{-8.7581, 0.50027};
    return log;
}

}  // namespace

// The gains show a reference of -18 LUFS: -18 - (-6.0111) = -11.9889, printed -11.99, and for the
// album -18 - (-8.7581) = -9.2419, printed -9.24; peak 0.5 prints as 50.0 %.
TEST(RipLog, TextHoldsEveryFactAndEndsWithItsChecksum) {
    const std::string text = RipLogText(SampleLog());
    for (const char* line : {"Lorvane 1.0.1 rip log\n", "Drive: Disc image: demo.cue\n", "Read offset: +6 samples\n",
                             "Read mode: Test & Copy\n", "AccurateRip disc ID: 003-0000003f-000000d2-06000003\nCTDB: off\n",
                             "  File: 02 Song.flac\n  Also ripped to: 02 Song.mp3\n  Also ripped to: 02 Song.ogg\n",
                             "  Test CRC32: 11111111\n", "  Copy CRC32: 71299B73\n",
                             "  AccurateRip v2: 2E04CA94\n", "  AccurateRip: Accurate (12), v2\n",
                             "  AccurateRip: Not accurate (the database's best confidence: 30)\n",
                             "  AccurateRip: Accurate (3), v1, pressing offset -588\n", "  Peak: 50.0 %\n",
                             "  Test and copy differ\n",
                             "  Loudness: -6.01 LUFS, gain -11.99 dB, peak 0.500270\n",
                             "\nAlbum loudness: -8.76 LUFS, gain -9.24 dB, peak 0.500270\n",
                             "Summary: 2 accurate, 1 not accurate. Test and copy differ on 1.\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // Each text was found above, so an equal first and last position means it occurs exactly once.
    EXPECT_EQ(text.find("Test and copy differ\n"), text.rfind("Test and copy differ\n"));  // track 2 only
    EXPECT_EQ(text.find("  Loudness:"), text.rfind("  Loudness:"));                          // track 1 only
    // The text as written must pass its own checksum check.
    EXPECT_EQ(CheckRipLog(text), LogCheck::Intact);
}

// The standard's examples, and lengths on each side of where the padding
// needs a second block (55/56 bytes, 119/120).
TEST(RipLog, ItsChecksumIsSha256) {
    // The two-block example message of the SHA-256 standard, 56 bytes long.
    const std::string nist2 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    // A message takes one 0x80 byte and 8 length bytes of padding: 55 + 1 + 8 fills one 64-byte
    // block, so 56 needs a second block; likewise 119 fits two blocks and 120 needs three. 64
    // bytes fill a block exactly, so the padding alone takes the next.
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {nist2, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
    };
    for (const auto& [message, digest] : cases) EXPECT_EQ(Sha256Hex(message), digest) << message.size() << " bytes";
}

TEST(RipLog, AnyEditShows) {
    const std::string text = RipLogText(SampleLog());
    std::string changedCrc = text;
    // One hex digit of track 2's copy CRC changes while the checksum at the end stays as it was.
    changedCrc.replace(changedCrc.find("71299B73"), 8, "71299B74");
    std::string changedHash = text;
    // The third-last character lies inside the checksum that ends the text; picking the other
    // letter always changes it.
    changedHash[changedHash.size() - 3] = changedHash[changedHash.size() - 3] == 'a' ? 'b' : 'a';
    // Everything before the checksum's label, so no checksum is left.
    const std::string noHash = text.substr(0, text.find(LogChecksumLabel));
    EXPECT_EQ(CheckRipLog(changedCrc), LogCheck::Edited);
    EXPECT_EQ(CheckRipLog(changedHash), LogCheck::Edited);
    EXPECT_EQ(CheckRipLog("x" + text), LogCheck::Edited);
    // A line after the checksum makes it no longer the last thing in the text, which reads as no
    // checksum rather than an edit.
    EXPECT_EQ(CheckRipLog(text + "more\n"), LogCheck::NoChecksum);
    EXPECT_EQ(CheckRipLog(noHash), LogCheck::NoChecksum);
    EXPECT_EQ(CheckRipLog(""), LogCheck::NoChecksum);
}

TEST(RipLog, JsonFollowsTheContractAndBothFilesAreWritten) {
    TTempFolder folder;
    // One call writes both files, the text as .log and the JSON as .json, named after the given
    // base.
    WriteRipLog(SampleLog(), folder.Path(), "Artist - Album");
    EXPECT_EQ(CheckRipLogFile(folder.File("Artist - Album.log")), LogCheck::Intact);
    const std::vector<char> raw = ReadWholeFile(folder.File("Artist - Album.json"));
    const auto json = nlohmann::json::parse(raw.begin(), raw.end());
    EXPECT_EQ(json["read_offset"], 6);
    EXPECT_EQ(json["test_and_copy"], true);
    EXPECT_EQ(json["accuraterip_id"], "003-0000003f-000000d2-06000003");
    ASSERT_EQ(json["tracks"].size(), 3u);
    const auto& track = json["tracks"][2];
    EXPECT_EQ(track["number"], 3);
    EXPECT_EQ(track["file"], "03 End.flac");
    // "files" lists the track's own file first, then its other files in order.
    EXPECT_EQ(track["files"], nlohmann::json({"03 End.flac"}));
    EXPECT_EQ(json["tracks"][1]["files"], nlohmann::json({"02 Song.flac", "02 Song.mp3", "02 Song.ogg"}));
    EXPECT_EQ(track["samples"], 7644);
    EXPECT_EQ(track["peak"], 0.25);
    EXPECT_EQ(track["crc32"], "1DBE9E98");
    EXPECT_EQ(track["crc32_without_nulls"], "1DBE9E98");
    EXPECT_EQ(track["test_crc32"], "1DBE9E98");
    EXPECT_EQ(track["accuraterip_v1"], "5235B060");
    EXPECT_EQ(track["accuraterip_v2"], "526FEB8D");
    EXPECT_EQ(track["accuraterip"]["status"], "accurate");
    EXPECT_EQ(track["accuraterip"]["confidence"], 3);
    EXPECT_EQ(track["accuraterip"]["version"], 1);
    EXPECT_EQ(track["accuraterip"]["pressing_offset"], -588);
    EXPECT_EQ(json["tracks"][1]["accuraterip"]["status"], "not accurate");

    RipLogContent copyOnly = SampleLog();
    copyOnly.testAndCopy = false;
    // A copy-only rip has no test CRCs: the JSON holds null and the text a dash.
    for (RipLogTrack& t : copyOnly.tracks) t.testCrc32.reset();
    EXPECT_TRUE(nlohmann::json::parse(RipLogJson(copyOnly))["tracks"][0]["test_crc32"].is_null());
    EXPECT_NE(RipLogText(copyOnly).find("  Test CRC32: -\n"), std::string::npos);

    // A folder that does not exist makes the write throw, and a missing log throws instead of
    // returning a LogCheck.
    EXPECT_THROW(WriteRipLog(SampleLog(), folder.File("no such folder"), "x"), std::runtime_error);
    EXPECT_THROW(CheckRipLogFile(folder.File("missing.log")), std::runtime_error);
}

TEST(RipLog, SummaryInPlainWords) {
    RipLogContent log = SampleLog();
    for (RipLogTrack& track : log.tracks) {
        // Every track accurate and its test CRC equal to its copy CRC, so the summary has no
        // sentence about differences.
        track.verdict = {AccurateRipStatus::Accurate, 4, 2, 0, ""};
        track.testCrc32 = track.crc32;
    }
    EXPECT_EQ(RipSummary(log.tracks), "All 3 tracks accurate.");
    // One track gets its own wording instead of a count.
    EXPECT_EQ(RipSummary({log.tracks[0]}), "The track is accurate.");
    log.tracks[0].verdict.status = AccurateRipStatus::NotInDatabase;
    log.tracks[1].verdict.status = AccurateRipStatus::Off;
    // NotInDatabase and Off are counted apart; Off reads as "not checked".
    EXPECT_EQ(RipSummary(log.tracks), "1 accurate, 1 not in database, 1 not checked.");
    // Either database confirms a track; one the CUETools database repaired is counted apart.
    log.tracks[0].ctdb = CtdbTrackConfidence{CtdbTrackConfidence::Status::Accurate, 5, 0, 0, {}};
    log.tracks[1].ctdb = CtdbTrackConfidence{CtdbTrackConfidence::Status::Repaired, 5, 0, 0, {{10, 20}}};
    EXPECT_EQ(RipSummary(log.tracks), "2 accurate, 1 repaired.");
    // Samples no read settled are named whatever the databases said; a repair settles them.
    log.tracks[1].read.emplace().unrecoveredSamples = 588;
    log.tracks[2].read.emplace().unrecoveredSamples = 588;
    log.tracks[2].verdict.status = AccurateRipStatus::NotAccurate;
    EXPECT_EQ(RipSummary(log.tracks), "1 accurate, 1 not accurate, 1 repaired. 1 track damaged.");
}

namespace {

// The sample log with a whole-disc file, a file without its gap and the
// CUETools database's rating with a repaired track, as written.
RipLogContent WrittenLog() {
    // Track 1 starts at sample 0 of its file, as in a whole-disc file, and track 3's file does not
    // hold the track alone; the reader must bring both back.
    RipLogContent log = SampleLog();
    log.tracks[0].fileOffset = 0;
    log.tracks[2].fileHoldsTrack = false;
    log.ctdb = CtdbDiscConfidence{CtdbDiscConfidence::Status::Accurate, "VukMWWItblELRM.CEFpXxw0FlME-", 5, 5, {}, ""};
    // A repaired range on track 2, written in the text as 588 samples at 0:00.01.
    log.tracks[1].ctdb = CtdbTrackConfidence{CtdbTrackConfidence::Status::Repaired, 5, 0, 0, {{588, 1175}}};
    return log;
}

nlohmann::json ReadJson(const std::string& path) {
    const std::vector<char> raw = ReadWholeFile(path);
    return nlohmann::json::parse(raw.begin(), raw.end());
}

// The stream opens with truncation, so the earlier JSON is replaced whole; dump(2) indents by two
// spaces.
void WriteJson(const std::string& path, const nlohmann::json& json) { std::ofstream(path) << json.dump(2); }

}  // namespace

TEST(RipLog, TracksLeftOutAreListedWithWhyAndTheLogStillReadsIntact) {
    RipLogContent log = SampleLog();
    // Tracks 4 and 5 were not ripped; they are listed with their reasons but have no entries among
    // the tracks.
    log.notRipped = {{4, "stopped"}, {5, "failed"}};
    const std::string text = RipLogText(log);
    EXPECT_NE(text.find("\nNot ripped, no file kept:\n  track 4: stopped\n  track 5: failed\n"), std::string::npos)
        << text;
    const auto json = nlohmann::json::parse(RipLogJson(log));
    EXPECT_EQ(json["not_ripped"], nlohmann::json::parse(R"([{"number":4,"reason":"stopped"},{"number":5,"reason":"failed"}])"));
    // A log with nothing left out has no "not_ripped" key at all.
    EXPECT_FALSE(nlohmann::json::parse(RipLogJson(SampleLog())).contains("not_ripped"));

    TTempFolder folder;
    WriteRipLog(log, folder.Path(), "Album");
    const CheckedRipLog read = ReadCheckedRipLog(folder.File("Album.log"));
    EXPECT_EQ(read.check, LogCheck::Intact);
    // The listed tracks do not become tracks of the read log, and the log still checks as intact.
    EXPECT_EQ(read.content.tracks.size(), 3u);
}

TEST(RipLog, TheJsonIsReadOnlyWhereItAgreesWithTheIntactText) {
    TTempFolder folder;
    WriteRipLog(WrittenLog(), folder.Path(), "Album");
    const std::string log = folder.File("Album.log"), json = folder.File("Album.json");
    const CheckedRipLog intact = ReadCheckedRipLog(log);
    ASSERT_EQ(intact.check, LogCheck::Intact);
    ASSERT_EQ(intact.content.tracks.size(), 3u);
    EXPECT_EQ(intact.content.tracks[0].fileOffset, 0);
    EXPECT_FALSE(intact.content.tracks[2].fileHoldsTrack);
    EXPECT_EQ(intact.content.tracks[1].otherFiles, (std::vector<std::string>{"02 Song.mp3", "02 Song.ogg"}));
    const std::vector<char> written = ReadWholeFile(log);
    const std::string writtenText(written.begin(), written.end());
    EXPECT_NE(writtenText.find("[CTDB TOCID: VukMWWItblELRM.CEFpXxw0FlME-] found.\n"), std::string::npos);
    // 588 samples are one sector, shown as 0:00.01 in minutes, seconds and sectors.
    EXPECT_NE(writtenText.find("  CTDB: (5/5) Repaired 588 samples @0:00.01\n"), std::string::npos);

    const nlohmann::json writtenJson = ReadJson(json);
    const struct {
        const char* edit;
        std::function<void(nlohmann::json&)> apply;
        const char* difference;
    } edits[] = {
        {"a changed file's new CRC32", [](auto& j) { j["tracks"][1]["crc32"] = "0BADF00D"; }, "track 2's CRC32"},
        {"its new AccurateRip sums", [](auto& j) { j["tracks"][1]["accuraterip_v2"] = "0BADF00D"; },
         "track 2's AccurateRip checksums"},
        {"another length", [](auto& j) { j["tracks"][0]["samples"] = 7000; }, "track 1's length"},
        {"a file left out", [](auto& j) { j["tracks"][1]["files"].erase(2); }, "track 2's files"},
        {"another place", [](auto& j) { j["tracks"][0]["file_offset_samples"] = 588; }, "track 1's place in its file"},
        {"a track left out", [](auto& j) { j["tracks"].erase(1); }, "the number of tracks"},
        {"another disc", [](auto& j) { j["accuraterip_id"] = "003-00000040-000000d2-06000003"; },
         "the AccurateRip disc ID"},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.edit);
        // Each edit starts from the JSON as written, so each run holds exactly one difference from
        // the intact text.
        nlohmann::json edited = writtenJson;
        e.apply(edited);
        // Only the JSON is replaced; the text keeps its checksum and stays intact, so the refusal
        // must come from comparing the two.
        WriteJson(json, edited);
        try {
            ReadCheckedRipLog(log);
            ADD_FAILURE() << "the edited JSON was read";
        } catch (const std::runtime_error& error) {
            // The message names the JSON's path and the one field that disagrees.
            EXPECT_EQ(std::string(error.what()), json + " does not agree with its rip log on " + e.difference +
                                                     ": it was changed after the rip, and nothing was checked.");
        }
    }
    // An edited text is reported as such; its JSON is not read.
    const std::vector<char> raw = ReadWholeFile(log);
    std::string text(raw.begin(), raw.end());
    // 20 characters are the label, its space and the 8 hex digits of the CRC.
    text.replace(text.find("Copy CRC32: 71299B73"), 20, "Copy CRC32: 0BADF00D");
    std::ofstream(log, std::ios::trunc) << text;
    // The JSON still holds the last edit, another disc id; getting Edited instead of an exception
    // shows the JSON is not read once the text fails its check.
    EXPECT_EQ(ReadCheckedRipLog(log).check, LogCheck::Edited);
}

TEST(RipLog, NumbersInTheJsonAreWholeAndWithinTheirRange) {
    TTempFolder folder;
    WriteRipLog(WrittenLog(), folder.Path(), "Album");
    const std::string json = folder.File("Album.json");
    const nlohmann::json writtenJson = ReadJson(json);
    // 2^62, a whole number far beyond any sample count or offset.
    const std::int64_t huge = std::int64_t{1} << 62;
    const struct {
        const char* field;
        nlohmann::json value;
        bool inTrack;
    } cases[] = {
        {"number", 2.5, true},          {"number", 0, true},
        {"number", 100, true},          {"samples", -1, true},
        {"samples", huge, true},        {"samples", "7056", true},
        {"samples", 7056.0, true},      {"file_offset_samples", huge, true},
        {"file_offset_samples", -588, true}, {"file_offset_samples", 1.5, true},
        {"read_offset", huge, false},   {"read_offset", 6.5, false},
        {"number", 18446744073709551615u, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        nlohmann::json edited = writtenJson;
        (c.inTrack ? edited["tracks"][0] : edited)[c.field] = c.value;
        WriteJson(json, edited);
        try {
            ReadRipLogJson(json);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            // Only the start of the message is fixed; what follows the parenthesis is free.
            EXPECT_TRUE(std::string(error.what()).starts_with(json + ": not a rip log (")) << error.what();
        }
    }
}

TEST(RipLog, OnlyARegularFileOfALogsSizeIsRead) {
    TTempFolder folder;
    const std::string fifo = folder.File("fifo.log");
    // Opening a FIFO with no writer for reading would block, so it must be refused before any
    // read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = folder.File("large.log");
    // One byte over the size limit.
    std::ofstream(large) << std::string(kMaxRipLogBytes + 1, 'x');
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "Cannot read " + fifo + ": not a regular file"},
        {"/dev/zero", "Cannot read /dev/zero: not a regular file"},
        {large, "Cannot read " + large + ": larger than 4096 KiB; not read."},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        // Both readers must refuse each path with the same message.
        for (const auto& read : {std::function<void()>([&] { CheckRipLogFile(path); }),
                                 std::function<void()>([&] { ReadCheckedRipLog(path); })}) {
            try {
                read();
                ADD_FAILURE() << "read";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), message);
            }
        }
    }
}

TEST(RipLog, AnEarlierLogIsReplacedOnlyWhenAskedAndNeverThroughALink) {
    TTempFolder folder;
    RipLogContent first = SampleLog();
    first.date = "first";
    // Without replacing, a taken name gets " (2)", then " (3)", and the call returns the base name
    // it used.
    EXPECT_EQ(WriteRipLog(first, folder.Path(), "Lorvane rip", false), "Lorvane rip");
    EXPECT_EQ(WriteRipLog(SampleLog(), folder.Path(), "Lorvane rip", false), "Lorvane rip (2)");
    EXPECT_EQ(WriteRipLog(SampleLog(), folder.Path(), "Lorvane rip", false), "Lorvane rip (3)");
    const std::vector<char> kept = ReadWholeFile(folder.File("Lorvane rip.log"));
    // The first log keeps its own text, date included.
    EXPECT_EQ(std::string(kept.begin(), kept.end()), RipLogText(first));
    // Asked to replace, the call writes over the base name again.
    EXPECT_EQ(WriteRipLog(SampleLog(), folder.Path(), "Lorvane rip", true), "Lorvane rip");
    EXPECT_EQ(CheckRipLogFile(folder.File("Lorvane rip (3).log")), LogCheck::Intact);

    // Links planted at the log's names: the log's own name is replaced as a
    // file; a link at its temporary name is refused. The targets stay.
    TTempFolder outside;
    const std::string target = outside.File("target");
    std::ofstream(target) << "outside";
    // A link at the log's final name, pointing outside the folder.
    std::filesystem::create_symlink(target, folder.File("Planted.log"));
    // A link at the temporary name the write of "Part" uses.
    std::filesystem::create_symlink(target, folder.File("Part.log.part"));
    // The link itself is replaced by a regular file; its target is not written.
    WriteRipLog(SampleLog(), folder.Path(), "Planted", true);
    EXPECT_FALSE(std::filesystem::is_symlink(folder.File("Planted.log")));
    EXPECT_EQ(CheckRipLogFile(folder.File("Planted.log")), LogCheck::Intact);
    // The link at the temporary name makes the write fail.
    EXPECT_THROW(WriteRipLog(SampleLog(), folder.Path(), "Part", true), std::runtime_error);
    const std::vector<char> untouched = ReadWholeFile(target);
    // Neither write reached the file outside.
    EXPECT_EQ(std::string(untouched.begin(), untouched.end()), "outside");
}

TEST(RipLog, TheReadReportTheDriveAndEachTracksVerdict) {
    RipLogContent log = SampleLog();
    // C2 yes, a cache of 1000 sectors, no overread; the JSON writes these as an object holding the
    // drive's name.
    log.driveFacts = RipLogDrive{true, 1000, false};
    log.driveSeconds = 12.5;
    TrackReadReport read;
    read.mode = "secure";
    read.sectors = 300;
    read.sectorReads = 640;
    read.rereadSectors = 300;
    read.c2Sectors = 4;
    // Sample 5880 is sector 10 (5880 / 588), shown as 0:00.10; the span's last sample, 7055, lies
    // in sector 11, shown as 0:00.11.
    read.suspicious = {{5880, 1176}};
    read.unrecoveredSamples = 1176;
    read.paranoiaEvents = {{"read", 12}, {"skip", 1}};
    // The JSON is expected to hold 100 × 298/300 × 600/640 = 93.125 for this call.
    read.quality = ReadQuality(300, 2, 2, 640);
    log.tracks[2].read = read;

    const auto json = nlohmann::json::parse(RipLogJson(log));
    EXPECT_EQ(json["drive"], nlohmann::json({{"name", "Disc image: demo.cue"}, {"c2", true}, {"cache_sectors", 1000},
                                             {"overread", false}}));
    EXPECT_EQ(json["drive_seconds"], 12.5);
    const auto& report = json["tracks"][2]["read"];
    EXPECT_EQ(report["mode"], "secure");
    EXPECT_EQ(report["sector_reads"], 640);
    EXPECT_EQ(report["suspicious"], nlohmann::json::parse(R"([{"start": "0:00.10", "end": "0:00.11",
                                                               "first_sample": 5880, "samples": 1176}])"));
    EXPECT_EQ(report["unrecovered_samples"], 1176);
    EXPECT_EQ(report["paranoia"], nlohmann::json({{"read", 12}, {"skip", 1}}));
    EXPECT_NEAR(report["quality"].get<double>(), 100.0 * 298 / 300 * 600 / 640, 1e-9);
    // Unsettled samples make a track damaged even where the database agrees.
    EXPECT_EQ(json["tracks"][2]["verdict"], "damaged");
    EXPECT_EQ(json["tracks"][0]["verdict"], "accurate");
    EXPECT_EQ(json["tracks"][1]["verdict"], "not accurate");
    // A track without a read report has no "read" key.
    EXPECT_FALSE(json["tracks"][0].contains("read"));

    const std::string text = RipLogText(log);
    // 640 sector reads over 300 sectors are 2.13 reads a sector.
    for (const char* line : {"Drive: Disc image: demo.cue (C2: yes, cache: 1000 sectors, overread: no)\n",
                             "Drive seconds: 12.50\n", "  Read: secure, 300 sectors, 640 sector reads (2.13 a sector), "
                             "300 sectors re-read, 4 with C2 errors\n",
                             "  Suspicious: 0:00.10 - 0:00.11 (from sample 5880, 1176 samples)\n",
                             "  Unrecovered samples: 1176\n", "  Verdict: damaged\n", "  Paranoia: read 12 skip 1\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The text states the formula of its quality figure.
    EXPECT_NE(text.find(std::string("Track quality: ") + QualityFormula), std::string::npos);

    // The log reader takes the drive's name from either form of the JSON.
    TTempFolder folder;
    // A string, and an object holding "name", must both give the drive's name.
    for (const std::string& drive : {std::string(R"("Old Drive")"), std::string(R"({"name": "Old Drive", "c2": false})")}) {
        auto old = json;
        old["drive"] = nlohmann::json::parse(drive);
        std::ofstream(folder.File("log.json")) << old.dump();
        EXPECT_EQ(ReadRipLogJson(folder.File("log.json")).drive, "Old Drive") << drive;
    }
}
