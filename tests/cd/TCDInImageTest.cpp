// The CD input on real CUE/BIN images read through libcdrip.so.
#include <gtest/gtest.h>

#include <filesystem>

#include "ExpectError.h"
#include "support/TestDisc.h"

namespace {

using discimage::TSignal;

// Track 1: 4:05.50 of tone; track 2: 100 sectors of noise; track 3: a data
// track with a 150-sector pregap, which belongs to track 2's range.
discimage::TDiscLayout MixedDisc() {
    return {"", "", {{TSignal::Tone, 18425, 0, ""}, {TSignal::Noise, 100, 0, ""}, {TSignal::Data, 300, 150, ""}}};
}

discimage::TDiscLayout AudioDisc() {
    return {"", "", {{TSignal::Noise, 200, 0, ""}, {TSignal::FullScale, 173, 33, ""}, {TSignal::Noise, 76, 0, ""}}};
}

TEST(TCDInImage, DriveIsNamedAfterTheImageAndReady) {
    TTestDisc disc(AudioDisc(), "my disc");
    TCDIn& input = disc.Input();
    EXPECT_GE(disc.Drive(), 0);
    EXPECT_EQ(input.DriveCount(), disc.Drive() + 1);
    EXPECT_EQ(input.CurrentDrive(), disc.Drive());
    EXPECT_EQ(input.DriveName(), "Disc image: my disc.cue");
    EXPECT_EQ(input.DriveStatus(), 1);
    EXPECT_EQ(input.BitsPerSample(), 16);
    EXPECT_EQ(input.Channels(), 2);
    EXPECT_EQ(input.SampleRate(), 44100);
}

TEST(TCDInImage, TrackTimesComeFromTheTableOfContents) {
    TTestDisc disc(MixedDisc());
    TCDIn& input = disc.Input();
    ASSERT_EQ(input.TrackCount(), 3);
    EXPECT_EQ(input.TrackTime(1), 4u + 5u * 256 + 50u * 65536);
    // Track 2 runs to track 3's INDEX 01, over track 3's pregap: 250 sectors.
    EXPECT_EQ(input.TrackTime(2), PackTrackTime(0, 3, 25, false));
    // The last track is measured up to the lead-out, and flagged as data.
    EXPECT_EQ(input.TrackTime(3), PackTrackTime(0, 4, 0, true));
    EXPECT_EQ(TrackTimeText(1, input.TrackTime(1)), "[1] - 4:05");
    for (int32_t track : {0, 4, -1, 256})
        ExpectError([&] { input.TrackTime(track); }, "Track out of range.");
}

TEST(TCDInImage, InitRefusesWhatCannotBeRipped) {
    TTestDisc disc(MixedDisc());
    TCDIn& input = disc.Input();
    struct Case {
        int32_t start, end;
        const char* message;
    };
    for (const Case& c : {Case{0, 1, "The start track out of range"}, Case{4, 4, "The start track out of range"},
                          Case{3, 3, "Trying to rip a data track"}, Case{1, 4, "The end track out of range"},
                          Case{2, -1, "The end track out of range"}}) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        disc.SelectTracks(c.start, c.end);
        ExpectError([&] { input.Init(); }, c.message);
        EXPECT_FALSE(input.Busy());
    }
    // The end track may be the last one: its end is the lead-out.
    disc.SelectTracks(2, 3);
    EXPECT_NO_THROW(input.Init());
    ExpectError([&] { input.Init(); }, "The component is buisy");
    input.Flush();
}

TEST(TCDInImage, ReadDataNeverCrossesAChunk) {
    TTestDisc disc(AudioDisc());
    TCDIn& input = disc.Input();
    disc.SelectTracks(1, 1);
    ExpectError([&] { input.ReadData(nullptr, 10); }, "The Stream is not opened");
    input.Init();
    EXPECT_EQ(input.Size(), (200 + 33) * 2352);  // up to track 2's INDEX 01
    std::vector<char> buffer(65536);
    std::vector<int32_t> counts;
    for (int i = 0; i < 4; ++i) counts.push_back(input.ReadData(buffer.data(), 65536));
    EXPECT_EQ(counts, (std::vector<int32_t>{65536, 65536, 45328, 65536}));
    EXPECT_EQ(input.Position(), 65536 * 3 + 45328);
    input.Flush();
}

TEST(TCDInImage, TracksReadByteForByteAsTheImageHoldsThem) {
    TTestDisc disc(AudioDisc());
    TCDIn& input = disc.Input();
    // Capacities below, at and above a sector and a chunk.
    for (int32_t capacity : {1000, 2352, 65536, 176400, 200000}) {
        SCOPED_TRACE(capacity);
        disc.SelectTracks(2, 2);
        EXPECT_EQ(input.RangeBytes(), 173 * 2352);
        EXPECT_EQ(disc.ReadRange(capacity), disc.TrackBytes(2));
    }
    // A range of several tracks is their concatenation, the last one to the lead-out.
    disc.SelectTracks(1, 3);
    std::vector<char> expected = disc.TrackBytes(1);
    for (int32_t track : {2, 3}) {
        const auto bytes = disc.TrackBytes(track);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(input.RangeBytes(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(disc.ReadRange(), expected);
}

TEST(TCDInImage, FlushEndsTheRangeAndInitStartsAgain) {
    TTestDisc disc(AudioDisc());
    TCDIn& input = disc.Input();
    disc.SelectTracks(3, 3);
    input.Init();
    std::vector<char> buffer(5000);
    input.ReadData(buffer.data(), 5000);
    ExpectError([&] { input.SetStartTrack(1); }, "The component is buisy");
    ExpectError([&] { input.SetEndTrack(1); }, "The component is buisy");
    ExpectError([&] { input.Eject(); }, "The component is buisy");
    EXPECT_EQ(input.StartTrack(), 3);
    EXPECT_EQ(input.RangeBytes(), 76 * 2352);
    input.Flush();
    EXPECT_FALSE(input.Busy());
    EXPECT_EQ(input.Size(), 0);
    EXPECT_EQ(disc.ReadRange(), disc.TrackBytes(3));
}

TEST(TCDInImage, CurrentDriveOutOfRangeIsIgnored) {
    TTestDisc disc(AudioDisc());
    TCDIn& input = disc.Input();
    for (int32_t drive : {-1, input.DriveCount(), 256}) {
        input.SetCurrentDrive(drive);
        EXPECT_EQ(input.CurrentDrive(), disc.Drive());
    }
}

TEST(TCDInImage, ImagesComeFromTheSettingsFileAndAtRunTime) {
    TTempFolder folder;
    discimage::WriteDiscImage(folder.File("listed.cue"), AudioDisc());
    discimage::WriteDiscImage(folder.File("added.cue"), AudioDisc());
    {
        std::ofstream ini(folder.File("cdr.ini"));
        ini << "[Images]\nImage1=" << folder.File("listed.cue") << "\nImage2=" << folder.File("missing.cue") << "\n";
    }
    TCDRipBinding binding;
    TCDIn input(binding, folder.Path());
    const int32_t listed = input.DriveCount() - 1;  // the missing image is no drive
    input.SetCurrentDrive(listed);
    EXPECT_EQ(input.DriveName(), "Disc image: listed.cue");

    const int32_t added = input.OpenImage(folder.File("added.cue"));
    EXPECT_EQ(added, listed + 1);
    EXPECT_EQ(input.OpenImage(folder.File("added.cue")), added);
    EXPECT_EQ(input.OpenImage(folder.File("missing.cue")), -1);
    EXPECT_EQ(input.OpenImage(folder.File("cdr.ini")), -1);
    EXPECT_EQ(input.DriveCount(), added + 1);
    input.SetCurrentDrive(added);
    EXPECT_EQ(input.DriveName(), "Disc image: added.cue");
    EXPECT_EQ(input.TrackCount(), 3);
}

TEST(TCDInImage, ACueSheetWithMoreTracksThanADiscHoldsIsRefused) {
    TTempFolder folder;
    discimage::WriteDiscImage(folder.File("crowded.cue"), AudioDisc());
    {
        std::ofstream cue(folder.File("crowded.cue"), std::ios::trunc);
        cue << "FILE \"crowded.bin\" BINARY\n";
        for (int track = 1; track <= 100; ++track) cue << "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    }
    std::ofstream(folder.File("cdr.ini")) << "";
    TCDRipBinding binding;
    TCDIn input(binding, folder.Path());
    EXPECT_EQ(input.OpenImage(folder.File("crowded.cue")), -1);
}

TEST(TCDInImage, UnreadableSectorFailsTheTrackNamingTheSector) {
    TTestDisc disc(AudioDisc());
    TCDIn& input = disc.Input();
    disc.SelectTracks(1, 1);
    input.Init();
    // The disc loses everything from sector 120 on while the track is read.
    std::filesystem::resize_file(discimage::BinPathFor(disc.CuePath()), 120 * 2352);
    std::vector<char> buffer(176400);
    int32_t delivered = 0;
    try {
        for (int32_t n; (n = input.ReadData(buffer.data(), 176400)) > 0;) delivered += n;
        ADD_FAILURE() << "the lost sectors were delivered";
    } catch (const EACSException& e) {
        EXPECT_EQ(std::string(e.what()), "Sector 120 of the disc could not be read");
    }
    EXPECT_EQ(delivered, 120 * 2352);
    input.Flush();
}

}  // namespace
