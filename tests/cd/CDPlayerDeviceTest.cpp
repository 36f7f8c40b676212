// The CD audio devices the player opens by path: disc images (opened as the
// catalogue of disc sources opens them) as simulated drives, and device
// paths as physical drives.
#include <gtest/gtest.h>

#include <fstream>

#include "DiscImage.h"
#include "cd/CDPlayer.h"
#include "cdaudio/CDAudioDevice.h"
#include "pipeline/EACSException.h"
#include "support/ExpectMessage.h"
#include "support/TestDisc.h"
#include "support/TestFolder.h"

namespace {

constexpr int kLeadIn = 150;  // the first track of a disc starts at 00:02:00

class CDPlayerDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A pregap before the second track, and a data track last, as on an enhanced CD.
        layout_.Tracks = {{discimage::TSignal::Tone, 300, 0, "One"},
                          {discimage::TSignal::Silence, 160, 75, "Two"},
                          {discimage::TSignal::Data, 200, 0, "Data"}};
        cuePath_ = folder_.PathOf("disc.cue");
        discimage::WriteDiscImage(cuePath_, layout_);
    }
    TTestFolder folder_{"cdaudio"};
    discimage::TDiscLayout layout_;
    std::string cuePath_;
};

TEST_F(CDPlayerDeviceTest, ADiscImageIsADriveWithTheImagesTracks) {
    const std::unique_ptr<TCDAudioDevice> device = OpenCDAudioDevice(cuePath_);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->MediaPresent(), true);
    EXPECT_EQ(device->Mode(), TCDAudioMode::Stopped);

    const std::vector<int32_t> starts = discimage::TrackStartSectors(layout_);
    ASSERT_EQ(device->TrackCount(), 3);
    for (int track = 1; track <= 3; ++track)
        EXPECT_EQ(device->TrackStart(track).ToFrames(), starts[track - 1] + kLeadIn) << track;
    EXPECT_EQ(device->DiscLength().ToFrames(), starts.back() + kLeadIn);
    EXPECT_TRUE(device->IsAudioTrack(1));
    EXPECT_TRUE(device->IsAudioTrack(2));
    EXPECT_FALSE(device->IsAudioTrack(3));
    EXPECT_FALSE(device->IsAudioTrack(4));
}

TEST_F(CDPlayerDeviceTest, PlaybackOfAnImageOutlivesTheSessionThatStartedIt) {
    OpenCDAudioDevice(cuePath_)->Play(TCDAudioMSF::FromFrames(kLeadIn), TCDAudioMSF::FromFrames(kLeadIn + 300));
    EXPECT_EQ(OpenCDAudioDevice(cuePath_)->Mode(), TCDAudioMode::Playing);
    OpenCDAudioDevice(cuePath_)->Stop();
    EXPECT_EQ(OpenCDAudioDevice(cuePath_)->Mode(), TCDAudioMode::Stopped);
}

TEST_F(CDPlayerDeviceTest, NoImageOrAnUnreadableOneIsADriveWithoutADisc) {
    const std::string unreadable = folder_.PathOf("missing.cue");
    for (const std::string& path : {std::string(), unreadable}) {
        const std::unique_ptr<TCDAudioDevice> device = OpenCDAudioDevice(path);
        ASSERT_TRUE(device) << path;
        EXPECT_EQ(device->MediaPresent(), false) << path;
        EXPECT_EQ(device->TrackCount(), 0) << path;
    }
}

TEST_F(CDPlayerDeviceTest, ACueSheetWithMoreTracksThanADiscHoldsIsADriveWithoutADisc) {
    // libcdio's cue parser writes past its track table on such a sheet; the
    // device must refuse it before the parser sees it.
    {
        std::ofstream cue(cuePath_, std::ios::trunc);
        cue << "FILE \"disc.bin\" BINARY\n";
        for (int track = 1; track <= 120; ++track) cue << "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    }
    const std::unique_ptr<TCDAudioDevice> device = OpenCDAudioDevice(cuePath_);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->MediaPresent(), false);
    EXPECT_EQ(device->TrackCount(), 0);
}

TEST_F(CDPlayerDeviceTest, ThePlayerPlaysAnImageByItsDriveNumber) {
    // Drive numbers are the CD input's: physical drives, then images.
    TTestDisc disc(layout_);
    const int imageDrive = disc.Drive();
    ASSERT_EQ(imageDrive, disc.Input().DriveCount() - 1);
    TCDPlayer player(CDAudioOpenerFor(disc.Input()));
    player.SelectDrive(imageDrive);

    EXPECT_EQ(player.PlayerTrackCount(), 3);
    player.PlayTrack(2);
    EXPECT_EQ(player.PlayerStatus(), psPlaying);
    EXPECT_THROW_MESSAGE(player.PlayTrack(3), EACSException, "Trying to play a data track.");
    player.StopPlaying();
    EXPECT_EQ(player.PlayerStatus(), psReady);

    player.SelectDrive(imageDrive + 1);
    EXPECT_THROW_MESSAGE(player.StopPlaying(), EACSException, "Cannot open audiocd device");
}

TEST_F(CDPlayerDeviceTest, ADrivePathThatCannotBeOpenedGivesNoDevice) {
    EXPECT_EQ(OpenCDAudioDevice("/dev/lorvane-no-such-drive"), nullptr);
    TCDPlayer player(CDAudioOpenerFor({"/dev/lorvane-no-such-drive"}));
    EXPECT_THROW_MESSAGE(player.PlayerStatus(), EACSException, "Cannot open audiocd device");
    EXPECT_EQ(player.LVolume(), 0);
}

}  // namespace
