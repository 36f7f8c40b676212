// The player's operations, nesting and messages against a simulated drive.
#include <gtest/gtest.h>

#include <memory>

#include "cd/CDPlayer.h"
#include "cdaudio/SimulatedCDAudioDevice.h"
#include "pipeline/EACSException.h"
#include "support/ExpectMessage.h"

namespace {

// Frames in one minute of disc time. Every address in this file is a frame count, and 150 frames
// read as 00:02:00, so 150 + 3 * kMinute is 03:02:00.
constexpr int kMinute = 60 * TCDAudioMSF::FramesPerSecond;

// Audio, data, audio; the lead-out at 09:02:00.
TSimulatedDisc MixedDisc() {
    // Each entry is a track's start frame and whether it is audio. Track 1 starts at 00:02:00,
    // data track 2 at 03:02:00 and track 3 at 05:02:30, so the player's track count is 3.
    return {{{150, true}, {150 + 3 * kMinute, false}, {150 + 5 * kMinute + 30, true}}, 150 + 9 * kMinute};
}

// The narrowing casts mean each part must fit 0 to 255. Larger values would wrap, not fail.
TCDAudioMSF Msf(int minute, int second, int frame) {
    return {static_cast<uint8_t>(minute), static_cast<uint8_t>(second), static_cast<uint8_t>(frame)};
}

// Drive 0 is the simulated drive; no other drive exists.
class CDPlayerTest : public ::testing::Test {
protected:
    // The lambda holds its own copy of the shared_ptr, so every device it makes drives the same
    // simulated drive. Any number other than 0 yields nullptr, which the player reports as "Cannot
    // open audiocd device".
    TCDAudioOpener Opener() {
        return [drive = drive_](int number) -> std::unique_ptr<TCDAudioDevice> {
            return number == 0 ? std::make_unique<TSimulatedCDAudioDevice>(drive) : nullptr;
        };
    }
    // The drive's running tallies of opens, plays, pauses and stops. They add up over the whole
    // test, so checks compare against a value taken beforehand.
    const TSimulatedActivity& Activity() const { return drive_->Activity(); }

    // A fresh drive for each test, so tallies and disc state never carry over between tests.
    std::shared_ptr<TSimulatedCDDrive> drive_ = std::make_shared<TSimulatedCDDrive>(MixedDisc());
};

TEST_F(CDPlayerTest, PlayTrackPlaysUpToTheNextTrackOrTheEndOfTheDisc) {
    // Track 1 ends where track 2 starts, at 03:02:00, even though track 2 is data. Track 3 is the
    // last, so it ends at the lead-out, 09:02:00.
    const struct {
        int track;
        TCDAudioMSF from, to;
    } cases[] = {{1, Msf(0, 2, 0), Msf(3, 2, 0)}, {3, Msf(5, 2, 30), Msf(9, 2, 0)}};
    for (const auto& c : cases) {
        // A new player each round. The drive and its tallies are shared, which is why opens are
        // measured as a difference.
        TCDPlayer player(Opener());
        const int opensBefore = Activity().Opens;
        player.PlayTrack(c.track);

        ASSERT_FALSE(Activity().Plays.empty());
        EXPECT_EQ(Activity().Plays.back().From, c.from) << c.track;
        EXPECT_EQ(Activity().Plays.back().To, c.to) << c.track;
        // All nested uses shared one open session, closed again; playback goes on.
        EXPECT_EQ(Activity().Opens - opensBefore, 1);
        EXPECT_EQ(drive_->OpenSessions(), 0);
        EXPECT_EQ(player.PlayerStatus(), psPlaying);
    }
}

TEST_F(CDPlayerTest, RefusedPlayTrackRaisesItsMessageAndLeavesTheDeviceClosed) {
    const struct {
        int track;
        const char* message;
    } cases[] = {{0, "Track out of range."},
                 {4, "Track out of range."},  // one above PlayerTrackCount
                 {-1, "Track out of range."},
                 {256, "Track out of range."},
                 {2, "Trying to play a data track."}};
    // One player serves every refusal, to show that each thrown error returns the nesting to zero
    // and leaves no session behind for the next case.
    TCDPlayer player(Opener());
    for (const auto& c : cases) {
        // The check requires both the exception type and its exact message.
        EXPECT_THROW_MESSAGE(player.PlayTrack(c.track), EACSException, c.message);
        EXPECT_EQ(drive_->OpenSessions(), 0) << c.track;
    }
    // No refused request reached the drive.
    EXPECT_TRUE(Activity().Plays.empty());

    // The nesting ended with the error: the next operation opens the device again.
    player.PlayTrack(1);
    EXPECT_EQ(Activity().Plays.size(), 1u);
    EXPECT_EQ(drive_->OpenSessions(), 0);
}

TEST_F(CDPlayerTest, ADriveThatIsNotReadyRefusesToPlayAndHasNoTracks) {
    // Two kinds of not ready: no disc at all (false), or a disc that is still spinning up (true).
    for (const bool spinningUp : {false, true}) {
        // A disc is put back first, so each round starts from the same state whatever the previous
        // round removed.
        drive_->InsertDisc(MixedDisc());
        drive_->SetSpinningUp(spinningUp);
        if (!spinningUp)
            drive_->RemoveDisc();
        TCDPlayer player(Opener());

        EXPECT_THROW_MESSAGE(player.PlayTrack(1), EACSException, "Device is not ready");
        EXPECT_EQ(drive_->OpenSessions(), 0);
        // Asking for the track count while not ready yields 0 instead of throwing, and opens
        // nothing that stays open.
        EXPECT_EQ(player.PlayerTrackCount(), 0);
        EXPECT_EQ(drive_->OpenSessions(), 0);
        EXPECT_TRUE(Activity().Plays.empty());
    }
}

TEST_F(CDPlayerTest, PlayerStatusFollowsTheDrive) {
    TCDPlayer player(Opener());
    EXPECT_EQ(player.PlayerStatus(), psReady);
    EXPECT_EQ(player.PlayerTrackCount(), 3);
    player.PlayTrack(1);
    EXPECT_EQ(player.PlayerStatus(), psPlaying);
    player.Pause();
    EXPECT_EQ(player.PlayerStatus(), psPaused);
    player.StopPlaying();
    EXPECT_EQ(player.PlayerStatus(), psReady);

    // A status query the drive cannot answer counts as ready.
    drive_->SetQueryFailures(true, false);
    EXPECT_EQ(player.PlayerStatus(), psReady);
    drive_->RemoveDisc();
    drive_->SetQueryFailures(false, true);
    EXPECT_EQ(player.PlayerStatus(), psNotReady);  // the medium query still answers
    // The second failure flag is still set here, yet with a disc back the status reads ready
    // again.
    drive_->InsertDisc(MixedDisc());
    EXPECT_EQ(player.PlayerStatus(), psReady);
    // Status queries open and close the device themselves and leave no session behind.
    EXPECT_EQ(drive_->OpenSessions(), 0);
}

TEST_F(CDPlayerTest, PauseSendsNothingUnlessPlaying) {
    TCDPlayer player(Opener());
    // Nothing is playing yet, so no pause command goes to the drive.
    player.Pause();
    EXPECT_EQ(Activity().Pauses, 0);

    player.PlayTrack(3);
    player.Pause();
    EXPECT_EQ(Activity().Pauses, 1);
    player.Pause();  // already paused
    EXPECT_EQ(Activity().Pauses, 1);
    // The second Pause left the drive paused; it did not resume playback.
    EXPECT_EQ(drive_->CurrentMode(), TCDAudioMode::Paused);
}

TEST_F(CDPlayerTest, ADeviceThatCannotBeOpenedRaisesAndCountsNoOpen) {
    TCDPlayer player(Opener());
    // Selecting a drive opens nothing. The failure shows only at the first operation that needs
    // the device.
    player.SelectDrive(1);
    EXPECT_THROW_MESSAGE(player.StopPlaying(), EACSException, "Cannot open audiocd device");
    EXPECT_THROW_MESSAGE(player.PlayTrack(1), EACSException, "Cannot open audiocd device");

    // The failed opens left no debt: after switching back, one stop reaches the drive and the
    // session closes again.
    player.SelectDrive(0);
    player.StopPlaying();
    EXPECT_EQ(Activity().Stops, 1);
    EXPECT_EQ(drive_->OpenSessions(), 0);
}

TEST_F(CDPlayerTest, DestructionClosesEachOutstandingOpenOnce) {
    {
        TCDPlayer player(Opener());
        const int opensBefore = Activity().Opens;
        // Explicit opens nest. Only the first one opens the drive; the two after it just deepen
        // the count.
        player.OpenDevice();
        player.OpenDevice();
        player.OpenDevice();
        player.CloseDevice();
        EXPECT_EQ(Activity().Opens - opensBefore, 1);
        // One close undoes one of the three opens, so the single real session stays open.
        EXPECT_EQ(drive_->OpenSessions(), 1);
    }
    // Destroying the player closes the session still open, and closes it once only, so the drive's
    // count lands at 0, not below.
    EXPECT_EQ(drive_->OpenSessions(), 0);
}

TEST_F(CDPlayerTest, ADriveThatWasNotReadyMidOperationLeavesThePlayerUsable) {
    // TrackStartMSF's own PlayerTrackCount ends the nesting while the drive
    // has no disc; the closes that follow must not leave a debt of opens.
    TCDPlayer player(Opener());
    drive_->RemoveDisc();
    // With no disc, the start of track 1 comes back as a value-initialised MSF rather than an
    // error.
    EXPECT_EQ(player.TrackStartMSF(1), TCDAudioMSF{});
    EXPECT_EQ(drive_->OpenSessions(), 0);

    drive_->InsertDisc(MixedDisc());
    EXPECT_EQ(player.TrackStartMSF(4), Msf(9, 2, 0));  // past the last track: the disc's length
    player.PlayTrack(1);
    EXPECT_EQ(Activity().Plays.size(), 1u);
    EXPECT_EQ(drive_->OpenSessions(), 0);
}

TEST_F(CDPlayerTest, EachVolumeHalfIsWrittenWithoutTouchingTheOther) {
    TCDPlayer player(Opener());
    // The second write replaces the first. The right half keeps the drive's starting 65535
    // throughout.
    player.SetLVolume(32768);
    player.SetLVolume(0);
    EXPECT_EQ(drive_->CurrentVolume(), (TCDAudioVolume{0, 65535}));
    // Only the right half changes; the left stays at the 0 written above.
    player.SetRVolume(1234);
    EXPECT_EQ(drive_->CurrentVolume(), (TCDAudioVolume{0, 1234}));
    EXPECT_EQ(player.LVolume(), 0);
    EXPECT_EQ(player.RVolume(), 1234);
    EXPECT_EQ(drive_->OpenSessions(), 0);
}

TEST_F(CDPlayerTest, VolumeBelongsToTheFirstDriveThatHasAVolumeControl) {
    // Drive 0 has no volume control, so volume requests must move on to drive 1.
    auto plain = std::make_shared<TSimulatedCDDrive>(MixedDisc());
    plain->RemoveVolumeControl();
    auto withVolume = std::make_shared<TSimulatedCDDrive>(MixedDisc());
    // Captured by reference, so the RemoveVolumeControl call further down is seen by the second
    // player.
    const auto opener = [&](int number) -> std::unique_ptr<TCDAudioDevice> {
        if (number > 1)
            return nullptr;
        return std::make_unique<TSimulatedCDAudioDevice>(number == 0 ? plain : withVolume);
    };

    TCDPlayer player(opener);
    player.SetRVolume(7);
    // Only the right half was written to drive 1; its left half keeps 65535.
    EXPECT_EQ(withVolume->CurrentVolume(), (TCDAudioVolume{65535, 7}));
    EXPECT_EQ(player.RVolume(), 7);

    // With no volume control anywhere the volume reads 0 and writes are dropped.
    withVolume->RemoveVolumeControl();
    // The search runs again for this new player and now finds no drive with a volume control.
    TCDPlayer silent(opener);
    silent.SetLVolume(100);
    EXPECT_EQ(silent.LVolume(), 0);
    EXPECT_EQ(silent.RVolume(), 0);
}

TEST_F(CDPlayerTest, TheVolumeSearchWalksPastADriveThatCannotBeOpened) {
    auto withVolume = std::make_shared<TSimulatedCDDrive>(MixedDisc());
    // The search asks drives in turn and must not stop at one that cannot be opened.
    const auto opener = [&](int number) -> std::unique_ptr<TCDAudioDevice> {
        if (number != 2)
            return nullptr;  // drives 0 and 1 cannot be opened
        return std::make_unique<TSimulatedCDAudioDevice>(withVolume);
    };
    TCDPlayer player(opener);
    player.SetLVolume(99);
    // Only the left half changes on drive 2; its right half keeps 65535.
    EXPECT_EQ(withVolume->CurrentVolume(), (TCDAudioVolume{99, 65535}));
    EXPECT_EQ(player.LVolume(), 99);
}

}  // namespace
