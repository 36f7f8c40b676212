// The spool of a track's raw sectors as the read strategy settles them: the
// track's audio with the read offset applied, votes that settle a sector,
// and the places of what stays unsettled, counted from the track's start.
#include <gtest/gtest.h>

#include <cstring>

#include "support/TestFolder.h"
#include "rip/TrackSpool.h"

namespace {

// Track sectors 100-199 of a 1000-sector disc read by a drive with offset +30 samples.
TTrackSpool SpoolOfOffsetTrack(const TTestFolder& folder) {
    return TTrackSpool(PlanReadOffset(100, 200, 30, 0, 1000), folder.Path());
}

std::vector<uint8_t> Sector(uint8_t value) { return std::vector<uint8_t>(CDSectorBytes, value); }

}  // namespace

TEST(TrackSpool, TheAudioIsTheReadWithTheOffsetAppliedAndItsFileGoesWithIt) {
    const TTestFolder folder("track-spool");
    {
        TTrackSpool spool = SpoolOfOffsetTrack(folder);
        ASSERT_EQ(spool.Sectors(), (TSectorRange{100, 201}));
        for (int32_t sector = 100; sector < 201; ++sector) spool.Write(sector, 1, Sector(static_cast<uint8_t>(sector - 100)).data());
        EXPECT_FALSE(std::filesystem::is_empty(folder.Path()));  // the reads are on the disk
        const std::vector<uint8_t> audio = spool.Audio();
        ASSERT_EQ(audio.size(), std::size_t{100} * CDSectorBytes);
        EXPECT_EQ(audio[0], 0);
        EXPECT_EQ(audio[CDSectorBytes - 120 - 1], 0);
        EXPECT_EQ(audio[CDSectorBytes - 120], 1);  // the read's second sector from 30 samples before its sector
        EXPECT_EQ(audio.back(), 100);
        std::vector<uint8_t> streamed;
        spool.StreamAudio(1000, [&](const uint8_t* data, std::size_t bytes) { streamed.insert(streamed.end(), data, data + bytes); });
        EXPECT_TRUE(streamed == audio);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(TrackSpool, TwoAgreeingReadsSettleASectorAndWhatStaysUnsettledIsPlacedOnTheTrack) {
    const TTestFolder folder("track-spool");
    TTrackSpool spool = SpoolOfOffsetTrack(folder);
    for (int32_t sector = 100; sector < 201; ++sector) spool.Settle(sector, Sector(1).data());
    spool.Unsettle();
    for (int32_t sector = 100; sector < 201; ++sector)
        if (sector < 150 || sector > 152) spool.Settle(sector, Sector(1).data());
    EXPECT_FALSE(spool.Vote(150, Sector(7).data()));
    EXPECT_FALSE(spool.Vote(150, Sector(8).data()));
    EXPECT_TRUE(spool.Vote(150, Sector(7).data()));
    EXPECT_EQ(spool.Bytes(150)[0], 7);
    EXPECT_EQ(spool.Bytes(149)[0], 1);
    EXPECT_EQ(spool.UnsettledRuns(1), (std::vector<TSectorRange>{{151, 153}}));

    spool.Vote(152, Sector(9).data());
    spool.Vote(152, Sector(9).data());  // settles 152
    spool.Vote(151, Sector(5).data());
    spool.Vote(151, Sector(6).data());
    spool.Vote(151, Sector(6).data());  // settles 151 too
    EXPECT_EQ(spool.UnsettledSectors(), 0);

    TTrackSpool damaged = SpoolOfOffsetTrack(folder);
    damaged.Write(150, 1, Sector(0).data());
    for (int32_t sector = 100; sector < 201; ++sector)
        if (sector != 150 && sector != 151) damaged.Settle(sector, Sector(1).data());
    damaged.Vote(150, Sector(4).data());
    damaged.KeepLikeliestBytes();
    EXPECT_EQ(damaged.Bytes(150)[0], 4);
    // Sectors 150-151 of the read hold the track's samples from 50 x 588 - 30 on.
    EXPECT_EQ(damaged.Suspicious(), (std::vector<verify::SuspiciousRange>{{50 * 588 - 30, 2 * 588}}));
}
