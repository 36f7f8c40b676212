// The few samples of each track that are kept while ripping so that the
// track can later be checksummed as if shifted by a few thousand samples,
// without a second read: its first and last 5880 samples (a shift of up to
// 2940 moves the AccurateRip window by that much at each end), the samples
// around the 451st sector (the offset-finding checksum at every shift of up
// to ±3000), and two sums over the whole track.
//
// DiscSamples puts the tracks of one disc side by side, so that a shifted
// track reaches into its neighbours' edges; the shifted checksums come from
// those alone.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "verify/AccurateRipChecksum.h"

namespace verify {

// Widest shift searched: drive offsets (±3000) and pressing offsets (±2940).
constexpr int64_t MaxShift = 3000;
constexpr int64_t EdgeSamples = 2 * AccurateRipEdgeSamples;
constexpr int64_t Frame450WindowStart = Frame450Position - MaxShift;
constexpr int64_t Frame450WindowSamples = SamplesPerSector + 2 * MaxShift;

// Consecutive samples of a track from `start` (0-based track position) on.
struct SampleWindow {
    int64_t start = 0;
    std::vector<uint32_t> words;

    std::optional<uint32_t> At(int64_t position) const;
    bool Covers(int64_t first, int64_t count) const {
        return first >= start && first + count <= start + static_cast<int64_t>(words.size());
    }
};

struct TrackEdges {
    int64_t samples = 0;
    SampleWindow head;         // the first min(samples, 5880)
    SampleWindow tail;         // the last min(samples, 5880)
    SampleWindow frame450;     // [450·588 − 3000, 451·588 + 3000) where the track has them
    uint32_t weightedSum = 0;  // Σ w·(position + 1) over the whole track, mod 2^32
    uint32_t plainSum = 0;     // Σ w over the whole track, mod 2^32

    std::optional<uint32_t> At(int64_t position) const;
};

class DiscSamples {
public:
    // `tracks[k]` is audio track k + 1; tracks not ripped are empty.
    explicit DiscSamples(std::vector<std::optional<TrackEdges>> tracks) : tracks_(std::move(tracks)) {}

    int TrackCount() const { return static_cast<int>(tracks_.size()); }
    const TrackEdges* Track(int track) const;
    // The sample at `position` relative to track `track` (1-based); positions
    // outside the track fall into its neighbours, before the first track and
    // after the last one they are silence. Empty when that sample was not kept.
    std::optional<uint32_t> At(int track, int64_t position) const;

private:
    std::vector<std::optional<TrackEdges>> tracks_;
};

}  // namespace verify
