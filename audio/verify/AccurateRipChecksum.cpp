#include "verify/AccurateRipChecksum.h"

#include "verify/ChecksumKernels.h"

#include <algorithm>

namespace verify {

void AccurateRipChecksum::Add(const uint32_t* words, std::size_t count) {
    uint64_t position = position_;
    std::size_t i = 0;
    // The first track's first 2939 samples only count positions.
    if (place_.firstAudioTrack) {
        while (i < count && position + 1 < static_cast<uint64_t>(AccurateRipEdgeSamples)) {
            ++position;
            ++i;
        }
    }
    sums_ = AddProducts(sums_, words + i, count - i, static_cast<uint32_t>(position));
    position_ += count;
    if (place_.lastAudioTrack) KeepRecentWords(recent_, words, count, AccurateRipEdgeSamples);
}

AccurateRipSums AccurateRipChecksum::Result() const noexcept {
    AccurateRipSums sums = sums_;
    if (!place_.lastAudioTrack) return sums;
    // Take out the final 2940 samples (those of them that were summed).
    const uint64_t kept = std::min<uint64_t>(recent_.size(), AccurateRipEdgeSamples);
    for (uint64_t back = 0; back < kept; ++back) {
        const uint64_t position = position_ - back;
        if (place_.firstAudioTrack && position < static_cast<uint64_t>(AccurateRipEdgeSamples)) break;
        const uint64_t product = static_cast<uint64_t>(recent_[recent_.size() - 1 - back]) * position;
        sums.v1 -= static_cast<uint32_t>(product);
        sums.v2 -= static_cast<uint32_t>(product) + static_cast<uint32_t>(product >> 32);
    }
    return sums;
}

AccurateRipSums AccurateRipOf(const uint32_t* words, std::size_t count, TrackPlace place) {
    AccurateRipChecksum checksum(place);
    checksum.Add(words, count);
    return checksum.Result();
}

uint32_t SectorChecksum(const uint32_t* words) noexcept {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < SamplesPerSector; ++i) sum += words[i] * (i + 1);
    return sum;
}

}  // namespace verify
