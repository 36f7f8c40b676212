// The CD player and the CD input of the main window's components number the
// drives alike, whatever the settings file lists and whatever is opened at
// run time: drive N of the player plays the disc that drive N of the input rips.
#include <gtest/gtest.h>

#include <fstream>

#include "RipComponents.h"
#include "inifile/IniFile.h"
#include "support/TestDisc.h"

namespace {

using discimage::TSignal;

// A disc of `tracks` short tracks, so that the track count tells discs apart.
discimage::TDiscLayout DiscOf(int tracks) {
    discimage::TDiscLayout disc;
    for (int track = 0; track < tracks; ++track) disc.Tracks.push_back({TSignal::Tone, 75, 0, ""});
    return disc;
}

struct TDrivesCase {
    const char* Name;
    std::vector<std::string> Listed;  // the [Images] of cdr.ini, by file name
    std::vector<std::string> Opened;  // then opened with "Open disc image…"
    friend void PrintTo(const TDrivesCase& c, std::ostream* out) { *out << c.Name; }
};

class RipComponentsDrivesTest : public ::testing::TestWithParam<TDrivesCase> {
protected:
    void SetUp() override {
        for (int tracks : {1, 2, 3}) discimage::WriteDiscImage(File(std::to_string(tracks) + ".cue"), DiscOf(tracks));
        std::ofstream(File("garbage.cue")) << "this is no cue sheet\n";
        // libcdio's cue parser writes past its track table on this sheet.
        discimage::WriteDiscImage(File("crowded.cue"), DiscOf(1));
        std::ofstream crowded(File("crowded.cue"), std::ios::trunc);
        crowded << "FILE \"crowded.bin\" BINARY\n";
        for (int track = 1; track <= 120; ++track) crowded << "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    }

    std::string File(const std::string& name) const { return folder_.File(name); }

    TTempFolder folder_;
};

TEST_P(RipComponentsDrivesTest, PlayerDriveNPlaysTheDiscThatInputDriveNRips) {
    const TDrivesCase& c = GetParam();
    for (std::size_t i = 0; i < c.Listed.size(); ++i)
        ASSERT_TRUE(WriteProfileString(File("cdr.ini"), "Images", "Image" + std::to_string(i + 1), File(c.Listed[i])));
    TCDRipBinding binding;
    TRipComponents components(binding, folder_.Path());
    for (const std::string& name : c.Opened) components.OpenImage(File(name));

    TCDIn& input = components.ReadCDIn;
    TCDPlayer& player = components.CDPlayer1;
    int images = 0;
    for (int32_t drive = 0; drive < input.DriveCount(); ++drive) {
        SCOPED_TRACE("drive " + std::to_string(drive) + ", " + input.DriveName());
        input.SetCurrentDrive(drive);
        player.SelectDrive(drive);
        EXPECT_EQ(player.PlayerTrackCount(), input.TrackCount());
        images += input.DriveName().starts_with("Disc image: ") ? 1 : 0;
    }
    // Each readable disc once: the 1-, 2- and 3-track images.
    EXPECT_EQ(images, 3);
    // The player has no drive the input lacks.
    player.SelectDrive(input.DriveCount());
    EXPECT_THROW(player.PlayerStatus(), EACSException);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, RipComponentsDrivesTest,
    ::testing::Values(
        TDrivesCase{"UnreadableImageListed", {"garbage.cue", "1.cue", "2.cue", "3.cue"}, {}},
        TDrivesCase{"ImageListedTwice", {"1.cue", "2.cue", "./2.cue", "3.cue"}, {}},
        TDrivesCase{"OversizedCueSheetListed", {"1.cue", "crowded.cue", "2.cue", "3.cue"}, {}},
        TDrivesCase{"ListedImageOpenedAgain", {"1.cue", "2.cue"}, {"1.cue", "3.cue"}},
        TDrivesCase{"OpenedImageOpenedAgain", {}, {"1.cue", "2.cue", "2.cue", "3.cue", "garbage.cue"}}),
    [](const ::testing::TestParamInfo<TDrivesCase>& info) { return info.param.Name; });

}  // namespace
