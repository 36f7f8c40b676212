// A drive's read offset from the offset-finding checksums: a drive with
// offset +N returns at position p the audio of p − N.
#include <gtest/gtest.h>

#include "TestDiscAudio.h"
#include "verify/OffsetDetector.h"

namespace {

using namespace verify;

const AccurateRipDiscId kDiscId{3, 1, 2, 3};

DbarChunk TrueChunk(const TDiscAudio& disc, int confidence) {
    DbarChunk chunk{kDiscId, {}};
    for (int track = 1; track <= disc.TrackCount(); ++track) {
        const TrackChecksums sums = disc.Checksums(track);
        chunk.tracks.push_back({confidence, sums.accurateRipV1, sums.frame450.value_or(0)});
    }
    return chunk;
}

// What an uncorrected read by a drive with `offset` keeps around each track's 451st sector.
std::vector<std::optional<SampleWindow>> DriveWindows(const TDiscAudio& disc, int64_t offset) {
    std::vector<std::optional<SampleWindow>> windows;
    for (int track = 1; track <= disc.TrackCount(); ++track) {
        windows.push_back(disc.Checksums(track, -offset).edges.frame450);
    }
    return windows;
}

}  // namespace

TEST(OffsetDetector, FindsTheDrivesOffset) {
    const TDiscAudio disc({0, 460, 920, 1385});
    const std::vector<DbarChunk> chunks = {TrueChunk(disc, 8), TrueChunk(disc, 3)};
    for (int64_t offset : {-3000, -1164, 0, 6, 667, 3000}) {
        SCOPED_TRACE(offset);
        const OffsetDetection detection = DetectReadOffset(chunks, DriveWindows(disc, offset));
        EXPECT_TRUE(detection.found);
        EXPECT_EQ(detection.offset, offset);
        EXPECT_EQ(detection.tracksMatched, 3);
        EXPECT_EQ(detection.tracksTried, 3);
        EXPECT_EQ(detection.confidence, 33);
    }
}

TEST(OffsetDetector, NoMatchOrNothingToCompare) {
    const TDiscAudio disc({0, 460, 920, 1385});
    const TDiscAudio other({0, 460, 920, 1385}, true);  // the same layout, other audio
    EXPECT_FALSE(DetectReadOffset({TrueChunk(other, 5)}, DriveWindows(disc, 6)).found);
    // Tracks shorter than 451 sectors have nothing to compare.
    const TDiscAudio shortDisc({0, 12, 19, 32}, true);
    const OffsetDetection none = DetectReadOffset({TrueChunk(shortDisc, 5)}, DriveWindows(shortDisc, 6));
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.tracksTried, 0);
}
