// Read-offset correction: a drive with read offset +N (samples, as the
// AccurateRip drive list gives it) returns at sample position p the audio
// that belongs at p − N. To deliver a range as a zero-offset drive would, the
// range is read N samples later (N × 4 bytes), which may start and end
// inside sectors.
//
// Audio is only ever read inside the disc's audio run that holds the range
// (from its first audio sector to the next data track or the lead-out):
// samples the correction wants before or after that run are silence, never
// lead-in, lead-out or data-track bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// What to read and where silence goes; byte counts of the delivered range.
struct TReadOffsetPlan {
    int64_t LeadingZeroBytes = 0;
    int32_t FirstSector = 0;  // sectors to read: [FirstSector, EndSector)
    int32_t EndSector = 0;
    int64_t SkipBytes = 0;    // bytes of FirstSector before the wanted audio
    int64_t DataBytes = 0;    // bytes taken from what is read
    int64_t TrailingZeroBytes = 0;
};

// The plan for sectors [first, end) with offset `offsetSamples`, reading only
// within the audio run [audioFirst, audioEnd).
TReadOffsetPlan PlanReadOffset(int32_t first, int32_t end, int32_t offsetSamples, int32_t audioFirst,
                               int32_t audioEnd);

// Delivers a planned range chunk by chunk: zeros, then the read bytes from
// SkipBytes on, then zeros. `fetch` fills `buffer` (capacity `capacity`)
// with the next sectors of [FirstSector, EndSector) and returns the byte
// count; it throws when a sector cannot be read.
class TOffsetCorrectedReader {
public:
    using Fetch = std::function<int32_t(uint8_t* buffer, int32_t capacity)>;

    TOffsetCorrectedReader(const TReadOffsetPlan& plan, Fetch fetch, int32_t rawChunkBytes);

    // Fills `out` with up to `capacity` bytes, reading at most once; 0 at the
    // end of the range.
    int32_t Next(uint8_t* out, int32_t capacity);

private:
    TReadOffsetPlan plan_;
    Fetch fetch_;
    std::vector<uint8_t> raw_;
    int32_t rawStart_ = 0;  // next unread byte in raw_
    int32_t rawEnd_ = 0;
    int64_t skipLeft_;
    int64_t leadingLeft_;
    int64_t dataLeft_;
    int64_t trailingLeft_;
};
