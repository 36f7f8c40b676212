// Read-offset correction on real images: a track read with offset N holds the
// image's audio N samples later, byte for byte, with silence wherever that
// lies outside the disc's audio run (before the disc, in a data track).
#include <gtest/gtest.h>

#include "ExpectError.h"
#include "support/TestDisc.h"

namespace {

using discimage::TSignal;

// The image's bytes [from, to) with everything outside [audioFirst, audioEnd) silenced.
std::vector<char> Expected(const std::vector<char>& bin, int64_t from, int64_t to, int64_t audioFirst,
                           int64_t audioEnd) {
    std::vector<char> bytes;
    for (int64_t at = from; at < to; ++at) {
        bytes.push_back(at >= audioFirst && at < audioEnd ? bin[static_cast<std::size_t>(at)] : '\0');
    }
    return bytes;
}

void ExpectShiftedRanges(TTestDisc& disc, int32_t audioFirstTrack, int32_t audioLastTrack) {
    const auto starts = discimage::TrackStartSectors(disc.Layout());
    const std::vector<char> bin = ReadWholeFile(discimage::BinPathFor(disc.CuePath()));
    const int64_t audioFirst = audioFirstTrack == 1 ? 0 : int64_t{starts[audioFirstTrack - 1]} * 2352;
    const int64_t audioEnd = int64_t{starts[audioLastTrack]} * 2352;
    struct Range {
        int32_t first, last;
    };
    for (const Range range : {Range{audioFirstTrack, audioFirstTrack}, Range{audioFirstTrack + 1, audioLastTrack},
                              Range{audioLastTrack, audioLastTrack}, Range{audioFirstTrack, audioLastTrack}}) {
        for (int32_t offset : {-2000, -667, -588, -6, -1, 0, 1, 6, 588, 667, 2000}) {
            SCOPED_TRACE("tracks " + std::to_string(range.first) + ".." + std::to_string(range.last) +
                         ", offset " + std::to_string(offset));
            disc.Input().SetReadOffset(offset);
            disc.SelectTracks(range.first, range.last);
            const int64_t from = int64_t{starts[range.first - 1]} * 2352 + 4 * offset;
            const int64_t to = int64_t{starts[range.last]} * 2352 + 4 * offset;
            const std::vector<char> read = disc.ReadRange(10000);
            ASSERT_EQ(read.size(), static_cast<std::size_t>(to - from));
            EXPECT_TRUE(read == Expected(bin, from, to, audioFirst, audioEnd));
        }
    }
}

}  // namespace

TEST(ReadOffset, ShiftedAudioWithSilenceBeyondTheDiscAndBeforeADataTrack) {
    // Audio tracks 1 to 3, then a data track with its pregap in track 3's range.
    TTestDisc disc({"", "", {{TSignal::Noise, 30, 0, ""}, {TSignal::Noise, 20, 0, ""}, {TSignal::Noise, 25, 0, ""},
                             {TSignal::Data, 40, 150, ""}}});
    ExpectShiftedRanges(disc, 1, 3);
}

TEST(ReadOffset, MixedModeDiscReadsNoDataBeforeItsAudio) {
    TTestDisc disc({"", "", {{TSignal::Data, 40, 0, ""}, {TSignal::Noise, 30, 0, ""}, {TSignal::Noise, 26, 0, ""}}});
    ExpectShiftedRanges(disc, 2, 3);
}

TEST(ReadOffset, OffsetsBeyondOneSecondAreRefused) {
    TTestDisc disc({"", "", {{TSignal::Noise, 30, 0, ""}}});
    for (int32_t offset : {-44101, 44101}) {
        ExpectError([&] { disc.Input().SetReadOffset(offset); }, "Read offset out of range");
    }
    disc.Input().SetReadOffset(-44100);
    EXPECT_EQ(disc.Input().ReadOffset(), -44100);
    disc.SelectTracks(1, 1);
    // The whole track lies before the disc: silence.
    EXPECT_EQ(disc.ReadRange(), std::vector<char>(30 * 2352, '\0'));
}
