// Checksums at a shift, from the kept sample windows only, against the
// plain checksums of shifted copies of the whole audio.
#include <gtest/gtest.h>

#include "TestDiscAudio.h"
#include "verify/RipLog.h"
#include "verify/ShiftedChecksums.h"

namespace {

using namespace verify;

DiscSamples SamplesOf(const std::vector<std::optional<TrackChecksums>>& tracks) {
    std::vector<std::optional<TrackEdges>> edges;
    for (const auto& track : tracks) edges.push_back(track->edges);
    return DiscSamples(edges);
}

}  // namespace

TEST(ShiftedChecksums, AccurateRipV1AtAShiftEqualsTheShiftedAudiosChecksum) {
    // Long tracks with an offset-finding sector, and the short reference disc
    // whose middle track is shorter than the kept edges.
    const TDiscAudio discs[] = {TDiscAudio({0, 460, 915, 1385}), TDiscAudio({0, 12, 19, 32}, true)};
    for (const TDiscAudio& disc : discs) {
        const DiscSamples samples = SamplesOf(disc.AllChecksums());
        for (int track = 1; track <= disc.TrackCount(); ++track) {
            for (int64_t shift : {-2940, -2939, -588, -1, 1, 5, 1234, 2940}) {
                SCOPED_TRACE("track " + std::to_string(track) + " shift " + std::to_string(shift));
                const std::optional<uint32_t> v1 = ShiftedAccurateRipV1(samples, track, shift);
                ASSERT_TRUE(v1);
                EXPECT_EQ(Hex32(*v1), Hex32(disc.Checksums(track, shift).accurateRipV1));
            }
            EXPECT_EQ(ShiftedAccurateRipV1(samples, track, 0), disc.Checksums(track).accurateRipV1);
        }
    }
}

TEST(ShiftedChecksums, Frame450AtEveryShiftAndMissingNeighbours) {
    const TDiscAudio disc({0, 460, 915, 1385});
    const auto tracks = disc.AllChecksums();
    const DiscSamples samples = SamplesOf(tracks);
    for (int track = 1; track <= 3; ++track) {
        const Frame450Sums every = Frame450AtEveryShift(tracks[track - 1]->edges.frame450);
        EXPECT_EQ(every.firstShift, -MaxShift);
        for (int64_t shift : {-3000, -2940, -1, 0, 6, 2352, 2353, 3000}) {
            SCOPED_TRACE("track " + std::to_string(track) + " shift " + std::to_string(shift));
            const auto expected = disc.Checksums(track, shift).frame450;
            ASSERT_TRUE(expected);
            // Track 2 (455 sectors) ends 2352 samples after its 451st sector.
            if (track == 2 && shift > 2352) {
                EXPECT_FALSE(every.At(shift));
            } else {
                EXPECT_EQ(every.At(shift), expected);
            }
            EXPECT_EQ(ShiftedFrame450(samples, track, shift), expected);
        }
    }

    // Without track 1, track 2 cannot be shifted back into it, but forward it can.
    const DiscSamples gap({std::nullopt, tracks[1]->edges, tracks[2]->edges});
    EXPECT_FALSE(ShiftedAccurateRipV1(gap, 2, -10));
    EXPECT_EQ(ShiftedAccurateRipV1(gap, 2, 10), disc.Checksums(2, 10).accurateRipV1);
}
