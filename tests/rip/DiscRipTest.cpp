// The disc rip both front ends drive, in-process over a generated image
// through the real CD input and writers: a table of gap placements, formats,
// test and copy, the whole disc in one file and encoding jobs (one track at a
// time at the owner's pace, or several at once). Each case's files must hold
// exactly the audio its gap placement gives them, the log's CRCs must count
// each track from its INDEX 01 to the next one's wherever its gap went, and
// nothing incomplete may be left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "rip/DiscRip.h"
#include "rip/RipTrackState.h"
#include "support/FfmpegPcm.h"
#include "support/TestDisc.h"
#include "support/WavData.h"
#include "verify/CopyCrc.h"

namespace {

namespace fs = std::filesystem;
using discimage::TSignal;
using TKind = TRipSessionEvent::TKind;

// Three tracks; the pregaps of tracks 2 and 3 hold audio, so that a file
// with a gap in the wrong place differs from the right one.
const discimage::TDiscLayout kGappedDisc{"", "", {{TSignal::Chords, 150, 0, "", TSignal::Silence},
                                                  {TSignal::Tone, 120, 75, "", TSignal::Noise},
                                                  {TSignal::Noise, 90, 30, "", TSignal::Chords}}};
const char* const kTitles[] = {"One", "Two", "Three"};

struct TCase {
    TRipGapMode Gaps = TRipGapMode::Appended;
    std::vector<std::string> Formats;
    bool TestAndCopy = false;
    bool WholeDisc = false;
    int Jobs = 1;  // 1: one track at a time, at the owner's pace

    std::string Name() const {
        std::ostringstream name;
        name << RipGapModeName(Gaps);
        for (const std::string& format : Formats) name << '-' << format;
        name << (TestAndCopy ? "-test" : "") << (WholeDisc ? "-whole" : "") << "-jobs" << Jobs;
        return name.str();
    }
};

std::vector<TCase> Cases() {
    std::vector<TCase> cases;
    for (const std::vector<std::string>& formats : {std::vector<std::string>{"wav"}, std::vector<std::string>{"flac", "wav"}})
        for (const int jobs : {1, 2}) {
            for (const TRipGapMode gaps : {TRipGapMode::Appended, TRipGapMode::Prepended, TRipGapMode::Omitted})
                for (const bool test : {false, true}) cases.push_back({gaps, formats, test, false, jobs});
            cases.push_back({TRipGapMode::Appended, formats, false, true, jobs});
        }
    return cases;
}

class DiscRipTable : public ::testing::TestWithParam<TCase> {
protected:
    // The image's bytes of sectors [first, end).
    std::vector<char> Sectors(int32_t first, int32_t end) const {
        return {bin_.begin() + static_cast<std::ptrdiff_t>(first) * discimage::SectorBytes,
                bin_.begin() + static_cast<std::ptrdiff_t>(end) * discimage::SectorBytes};
    }
    int32_t Start(int32_t track) const { return starts_[static_cast<std::size_t>(track - 1)]; }
    int32_t End() const { return static_cast<int32_t>(bin_.size() / discimage::SectorBytes); }
    int32_t NextStart(int32_t track) const { return track == 3 ? End() : Start(track + 1); }
    const discimage::TDiscTrack& Layout(int32_t track) const { return kGappedDisc.Tracks[static_cast<std::size_t>(track - 1)]; }

    // What the file of `track` holds with its gap placed as `gaps` says.
    std::vector<char> FileAudio(int32_t track, TRipGapMode gaps) const {
        switch (gaps) {
            case TRipGapMode::Appended:
                return Sectors(Start(track), NextStart(track));
            case TRipGapMode::Prepended:
                return Sectors(Start(track) - Layout(track).PregapSectors, Start(track) + Layout(track).Sectors);
            case TRipGapMode::Omitted:
                return Sectors(Start(track), Start(track) + Layout(track).Sectors);
        }
        return {};
    }
    // The track as the log's CRC counts it: from its INDEX 01 to the next one's.
    uint32_t TrackCrc(int32_t track) const {
        const std::vector<char> audio = Sectors(Start(track), NextStart(track));
        verify::CopyCrc crc;
        crc.Add(reinterpret_cast<const uint8_t*>(audio.data()), audio.size());
        return crc.Crc();
    }
    std::vector<char> Decoded(const fs::path& file) const {
        if (file.extension() == ".wav") return WavDataChunk(ReadWholeFile(file.string()));
        const TFfmpegResult decoded = DecodeWithFfmpeg(file.string());
        EXPECT_TRUE(decoded.ok) << decoded.errors;
        return decoded.pcm;
    }

    TDiscRipRequest Request(const TCase& c) const {
        TDiscRipRequest request;
        for (const std::string& name : c.Formats) request.Settings.Formats.push_back(FindRipFormat(name));
        request.Settings.Files.Gaps = c.Gaps;
        request.Settings.Files.WholeDisc = c.WholeDisc;
        request.Settings.Verification.accurateRip = false;
        request.Settings.Verification.ctdb = false;
        request.Settings.TestAndCopy = c.TestAndCopy;
        request.Settings.Session.Jobs = c.Jobs;
        request.Settings.Session.Stepped = c.Jobs == 1;
        request.Folder = out_;
        for (int32_t track = 1; track <= 3; ++track) request.Tracks.push_back({track, kTitles[track - 1], {}});
        return request;
    }

    // Runs the rip to its end as a front end does; one track at a time, each
    // next track is let go once the one before is done.
    TDiscRipOutcome Rip(const TCase& c) {
        std::unique_ptr<TDiscRip> rip;
        rip = std::make_unique<TDiscRip>(disc_.Input(), Request(c),
                                         TDiscRip::TCallbacks{[&](const TRipSessionEvent& event) {
                                                                  events_.push_back(event);
                                                                  if (event.Kind == TKind::Done && c.Jobs == 1) rip->Continue();
                                                              },
                                                              {},
                                                              {}});
        rip->Plan();
        rip->Start();
        while (!rip->Pump()) rip->WaitForEvents(std::chrono::milliseconds(50));
        return rip->Finish();
    }

    TTestDisc disc_{kGappedDisc};
    const std::vector<char> bin_ = ReadWholeFile(discimage::BinPathFor(disc_.CuePath()));
    const std::vector<int32_t> starts_ = discimage::TrackStartSectors(kGappedDisc);
    const std::string out_ = disc_.Folder().File("out");
    std::vector<TRipSessionEvent> events_;
};

TEST_P(DiscRipTable, EveryFileHoldsItsAudioAndTheLogCountsEachTrackFromItsIndex01) {
    const TCase& c = GetParam();
    const TDiscRipOutcome outcome = Rip(c);
    EXPECT_TRUE(outcome.NotRipped.empty()) << ::testing::PrintToString(outcome.NotRipped);
    EXPECT_TRUE(outcome.Verified);

    for (const std::string& name : c.Formats) {
        SCOPED_TRACE(name);
        const std::string extension = FindRipFormat(name)->Extension;
        if (c.WholeDisc) {
            EXPECT_TRUE(Decoded(fs::path(out_) / ("Disc" + extension)) == Sectors(0, End()));
            continue;
        }
        for (int32_t track = 1; track <= 3; ++track) {
            SCOPED_TRACE(track);
            EXPECT_TRUE(Decoded(fs::path(out_) / (kTitles[track - 1] + extension)) == FileAudio(track, c.Gaps));
        }
    }
    for (const auto& entry : fs::directory_iterator(out_))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();

    ASSERT_TRUE(outcome.Log);
    ASSERT_EQ(outcome.Log->tracks.size(), 3u);
    for (const verify::RipLogTrack& track : outcome.Log->tracks) {
        SCOPED_TRACE(track.number);
        EXPECT_EQ(track.crc32, TrackCrc(track.number));
        EXPECT_EQ(track.testCrc32.has_value(), c.TestAndCopy);
        EXPECT_EQ(track.testCrc32.value_or(track.crc32), track.crc32);
        EXPECT_EQ(track.otherFiles.size(), c.Formats.size() - 1);
    }
    EXPECT_TRUE(fs::exists(fs::path(out_) / "Lorvane rip.log"));

    // Each track's events: its test read first when there is one, then its
    // progress, then Done, and never a track of the rip before the last one
    // done when they go one at a time.
    const std::size_t sessionTracks = c.WholeDisc ? 1 : 3;
    std::vector<TRipTrackState> states(sessionTracks, TRipTrackState::Waiting);
    std::size_t doneBefore = 0;
    for (const TRipSessionEvent& event : events_) {
        ASSERT_LT(event.Index, sessionTracks);
        const TRipTrackState before = states[event.Index];
        states[event.Index] = StateAfter(before, event);
        EXPECT_TRUE(event.Kind != TKind::Testing || c.TestAndCopy);
        EXPECT_FALSE(event.Kind == TKind::Progress && c.TestAndCopy && before == TRipTrackState::Waiting);
        EXPECT_FALSE(c.Jobs == 1 && HasBegun(states[event.Index]) && event.Index != doneBefore);
        if (event.Kind == TKind::Done) ++doneBefore;
    }
    EXPECT_EQ(states, std::vector<TRipTrackState>(sessionTracks, TRipTrackState::Done));
}

INSTANTIATE_TEST_SUITE_P(GapsFormatsTestAndCopyWholeDiscJobs, DiscRipTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TCase>& info) {
                             std::string name = info.param.Name();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A track read by the read strategy through a simulated drive shows the
// progress of its reads as they go (here its test read's, which no writer
// follows), and leaves no temporary file of its reads behind.
TEST(DiscRipThroughADrive, TheReadStrategyShowsItsProgressAndLeavesNoSpool) {
    TTestDisc disc(kGappedDisc, "drive", "speed 24\ndamage 250-255 flaky-noc2\n");
    TDiscRipRequest request;
    request.Settings.Formats.push_back(FindRipFormat("wav"));
    request.Settings.Verification.accurateRip = false;
    request.Settings.Verification.ctdb = false;
    request.Settings.TestAndCopy = true;
    request.Folder = disc.Folder().File("out");
    request.Tracks.push_back({2, "Two", {}});
    std::vector<int32_t> testing, progress;
    TDiscRip rip(disc.Input(), request, {[&](const TRipSessionEvent& event) {
                     if (event.Kind == TKind::Testing) testing.push_back(event.Percent);
                     if (event.Kind == TKind::Progress) progress.push_back(event.Percent);
                 }, {}, {}});
    rip.Plan();
    rip.Start();
    while (!rip.Pump()) rip.WaitForEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(rip.Finish().NotRipped.empty());

    // The test read: its first read, then the second and the re-reads of what they left in doubt.
    EXPECT_GE(testing.size(), 4u) << ::testing::PrintToString(testing);
    EXPECT_TRUE(std::is_sorted(testing.begin(), testing.end())) << ::testing::PrintToString(testing);
    EXPECT_GT(testing.back(), 50);
    EXPECT_LT(testing.back(), 100);
    // The copy goes on from its read's progress to its file's, never back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << ::testing::PrintToString(progress);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    for (const auto& entry : fs::directory_iterator(request.Folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".lorvane-spool")) << entry.path();
}

}  // namespace
