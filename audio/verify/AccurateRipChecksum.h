// AccurateRip track checksums, v1 and v2, computed sample by sample.
//
// Each stereo sample is taken as the little-endian 32-bit word of its four
// bytes (left channel in the low half, no sign extension) and multiplied by
// its 1-based position m in the track. v1 sums the low 32 bits of w·m; v2
// sums the low and the high 32 bits of the 64-bit product; both wrap at 2^32.
// The first audio track leaves out positions 1..2939, the last audio track
// its final 2940 samples (a one-track disc both), so that a drive's overread
// or zero fill at the disc's ends does not change the checksums.
//
// The accumulator does not need the track's length in advance: on a last
// track it keeps the last 2940 samples and takes them out again at the end.
// Thread-safety: one instance per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace verify {

constexpr int64_t SamplesPerSector = 588;
// Samples excluded at the start of the first track are this minus one.
constexpr int64_t AccurateRipEdgeSamples = 5 * SamplesPerSector;  // 2940
// The offset-finding checksum covers the 451st sector of a track.
constexpr int64_t Frame450Position = 450 * SamplesPerSector;

// One stereo sample of 16-bit little-endian PCM as AccurateRip reads it.
inline uint32_t SampleWord(const uint8_t* bytes) noexcept {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Appends `words` to `recent`, which then holds at least the last `keep`
// words ever appended: only the last `keep` of a long run are copied, and
// the front is trimmed now and then, so that keeping costs little per word.
inline void KeepRecentWords(std::vector<uint32_t>& recent, const uint32_t* words, std::size_t count,
                            std::size_t keep) {
    if (count >= keep) {
        recent.assign(words + (count - keep), words + count);
        return;
    }
    recent.insert(recent.end(), words, words + count);
    if (recent.size() > 4 * keep) recent.erase(recent.begin(), recent.end() - static_cast<std::ptrdiff_t>(keep));
}

struct AccurateRipSums {
    uint32_t v1 = 0;
    uint32_t v2 = 0;
};

// Where a track sits among the disc's audio tracks.
struct TrackPlace {
    bool firstAudioTrack = false;
    bool lastAudioTrack = false;
};

class AccurateRipChecksum {
public:
    explicit AccurateRipChecksum(TrackPlace place) : place_(place) {}

    void Add(const uint32_t* words, std::size_t count);
    void Add(uint32_t word) { Add(&word, 1); }

    // The checksums of the samples added so far, taken as the whole track.
    AccurateRipSums Result() const noexcept;
    uint64_t Samples() const noexcept { return position_; }

private:
    TrackPlace place_;
    uint64_t position_ = 0;
    AccurateRipSums sums_;
    // On a last track: at least the last 2940 samples (trimmed now and then).
    std::vector<uint32_t> recent_;
};

// The checksums of a whole track held in memory.
AccurateRipSums AccurateRipOf(const uint32_t* words, std::size_t count, TrackPlace place);

// The v1-style sum over one sector: words[0..587] with multipliers 1..588.
uint32_t SectorChecksum(const uint32_t* words) noexcept;

}  // namespace verify
