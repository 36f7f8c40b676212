#include "verify/ShiftedChecksums.h"

#include <algorithm>

namespace verify {
namespace {

struct Sums {
    uint32_t weighted = 0;  // Σ w·(p + 1)
    uint32_t plain = 0;     // Σ w
};

// Σ over [from, to) when from ≤ to, else minus Σ over [to, from).
std::optional<Sums> SignedRangeSums(const DiscSamples& disc, int track, int64_t from, int64_t to) {
    const bool negate = to < from;
    if (negate) std::swap(from, to);
    Sums sums;
    for (int64_t position = from; position < to; ++position) {
        const std::optional<uint32_t> word = disc.At(track, position);
        if (!word) return std::nullopt;
        sums.weighted += *word * static_cast<uint32_t>(position + 1);
        sums.plain += *word;
    }
    if (negate) {
        sums.weighted = 0u - sums.weighted;
        sums.plain = 0u - sums.plain;
    }
    return sums;
}

}  // namespace

std::optional<uint32_t> ShiftedFrame450(const DiscSamples& disc, int track, int64_t shift) {
    const TrackEdges* edges = disc.Track(track);
    if (!edges || edges->samples < Frame450Position + SamplesPerSector) return std::nullopt;
    uint32_t sum = 0;
    for (int64_t k = 0; k < SamplesPerSector; ++k) {
        const std::optional<uint32_t> word = disc.At(track, Frame450Position + shift + k);
        if (!word) return std::nullopt;
        sum += *word * static_cast<uint32_t>(k + 1);
    }
    return sum;
}

std::optional<uint32_t> Frame450Sums::At(int64_t shift) const {
    if (shift < firstShift || shift >= firstShift + static_cast<int64_t>(sums.size())) return std::nullopt;
    return sums[static_cast<std::size_t>(shift - firstShift)];
}

Frame450Sums Frame450AtEveryShift(const SampleWindow& window) {
    Frame450Sums result;
    const int64_t windowEnd = window.start + static_cast<int64_t>(window.words.size());
    result.firstShift = std::max(window.start - Frame450Position, -MaxShift);
    const int64_t lastShift = std::min(windowEnd - SamplesPerSector - Frame450Position, MaxShift);
    for (int64_t shift = result.firstShift; shift <= lastShift; ++shift) {
        result.sums.push_back(SectorChecksum(&window.words[static_cast<std::size_t>(
            Frame450Position + shift - window.start)]));
    }
    return result;
}

std::optional<uint32_t> ShiftedAccurateRipV1(const DiscSamples& disc, int track, int64_t shift) {
    const TrackEdges* edges = disc.Track(track);
    if (!edges) return std::nullopt;
    const int64_t n = edges->samples;
    const int64_t low = track == 1 ? AccurateRipEdgeSamples : 1;
    const int64_t high = track == disc.TrackCount() ? n - AccurateRipEdgeSamples : n;
    if (high < low) return 0u;
    // The summed positions [first, end) of the rip, each with multiplier p + 1 − shift.
    const int64_t first = low - 1 + shift;
    const int64_t end = high + shift;
    const auto before = SignedRangeSums(disc, track, 0, first);
    const auto after = SignedRangeSums(disc, track, n, end);
    if (!before || !after) return std::nullopt;
    const uint32_t weighted = edges->weightedSum - before->weighted + after->weighted;
    const uint32_t plain = edges->plainSum - before->plain + after->plain;
    return weighted - static_cast<uint32_t>(shift) * plain;
}

}  // namespace verify
