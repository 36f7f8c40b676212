// Checksums of a ripped track as if its audio were shifted by `shift`
// samples (the rip's sample at position p + shift taken as position p), from
// the sample windows kept while ripping. A positive shift reaches into the
// next track, a negative one into the previous; both stay within ±3000.
//
// AccurateRip v1 at a shift comes from the whole-track sums and the edges:
// Σ w(p)·(p + 1 − shift) over the shifted window is the whole track's
// Σ w·(p + 1) and Σ w, corrected by the few thousand samples at each end
// where the shifted window and the track differ. v2's high halves do not add
// up that way, so v2 is known at shift 0 only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "verify/AccurateRipChecksum.h"
#include "verify/SampleWindows.h"

namespace verify {

// The offset-finding checksum of track `track` (1-based) at one shift; empty
// when the track has no 451st sector or a needed sample was not kept.
std::optional<uint32_t> ShiftedFrame450(const DiscSamples& disc, int track, int64_t shift);

// The offset-finding checksums at consecutive shifts, from one track's window.
struct Frame450Sums {
    int64_t firstShift = 0;
    std::vector<uint32_t> sums;

    std::optional<uint32_t> At(int64_t shift) const;
};

// The same at every shift from −MaxShift to +MaxShift that the window
// around the 451st sector covers (a track of 451 to 456 sectors ends before
// the largest shifts; one shorter has none).
Frame450Sums Frame450AtEveryShift(const SampleWindow& window);

// AccurateRip v1 of track `track` at `shift`; the first/last-track exclusions
// follow the track's place among the disc's tracks.
std::optional<uint32_t> ShiftedAccurateRipV1(const DiscSamples& disc, int track, int64_t shift);

}  // namespace verify
