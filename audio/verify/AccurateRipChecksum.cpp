#include "verify/AccurateRipChecksum.h"

namespace verify {

AccurateRipSums AccurateRipChecksum::Result() const noexcept {
    AccurateRipSums sums = sums_;
    if (!place_.lastAudioTrack) return sums;
    // Take out the final 2940 samples (those of them that were summed).
    const uint64_t kept = position_ < lastWords_.size() ? position_ : lastWords_.size();
    for (uint64_t back = 0; back < kept; ++back) {
        const uint64_t position = position_ - back;
        if (place_.firstAudioTrack && position < static_cast<uint64_t>(AccurateRipEdgeSamples)) break;
        const std::size_t slot = (ringNext_ + lastWords_.size() - 1 - back) % lastWords_.size();
        const uint64_t product = static_cast<uint64_t>(lastWords_[slot]) * position;
        sums.v1 -= static_cast<uint32_t>(product);
        sums.v2 -= static_cast<uint32_t>(product) + static_cast<uint32_t>(product >> 32);
    }
    return sums;
}

AccurateRipSums AccurateRipOf(const uint32_t* words, std::size_t count, TrackPlace place) {
    AccurateRipChecksum checksum(place);
    for (std::size_t i = 0; i < count; ++i) checksum.Add(words[i]);
    return checksum.Result();
}

uint32_t SectorChecksum(const uint32_t* words) noexcept {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < SamplesPerSector; ++i) sum += words[i] * (i + 1);
    return sum;
}

}  // namespace verify
