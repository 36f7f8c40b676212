// Everything verification needs from one track, gathered from exactly the
// PCM chunks the writer receives, in one pass: the copy CRCs, AccurateRip v1
// and v2, the offset-finding checksum of the 451st sector, the peak level,
// and the sample windows kept for shifted checksums (SampleWindows.h).
//
// Thread-safety: one instance per thread (the writer's worker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "verify/AccurateRipChecksum.h"
#include "verify/CopyCrc.h"
#include "verify/SampleWindows.h"

namespace verify {

struct TrackChecksums {
    int64_t samples = 0;
    uint32_t crc32 = 0;
    uint32_t crc32WithoutNulls = 0;
    uint32_t accurateRipV1 = 0;
    uint32_t accurateRipV2 = 0;
    // Only tracks of at least 451 sectors have one.
    std::optional<uint32_t> frame450;
    // The largest sample magnitude, 0.0 to 1.0 (full scale).
    double peak = 0.0;
    TrackEdges edges;
};

class TrackChecksummer {
public:
    explicit TrackChecksummer(TrackPlace place) : accurateRip_(place) {}

    // Any chunk size; a sample split between chunks is joined.
    void Add(const uint8_t* data, std::size_t bytes);
    // The checksums of the PCM added so far, taken as the whole track.
    TrackChecksums Result() const;

private:
    void AddWords(const uint32_t* words, std::size_t count);
    // Copies the words at track positions [from, from + count) that fall in
    // [first, first + size) to the end of `window`.
    void Keep(std::vector<uint32_t>& window, int64_t first, int64_t size, const uint32_t* words, int64_t from,
              std::size_t count);

    CopyCrc crc_;
    AccurateRipChecksum accurateRip_;
    int64_t position_ = 0;
    uint8_t partial_[4] = {};
    std::size_t partialBytes_ = 0;
    std::vector<uint32_t> words_;  // reused: one chunk's samples
    uint32_t peakMagnitude_ = 0;
    uint32_t weightedSum_ = 0;
    uint32_t plainSum_ = 0;
    TrackEdges edges_;
    std::vector<uint32_t> recent_;  // at least the last EdgeSamples (trimmed now and then)
};

}  // namespace verify
