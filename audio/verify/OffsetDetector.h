// Finds a drive's read offset from a disc the AccurateRip database knows:
// the drive's uncorrected audio around each track's 451st sector is
// checksummed at every shift from −3000 to +3000 samples, and the shift
// whose checksums match the database's offset-finding checksums on the most
// tracks is the drive's offset (a drive with offset +N returns at position
// p the audio of p − N, so the true 451st sector lies N samples later).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "verify/DbarParser.h"
#include "verify/SampleWindows.h"

namespace verify {

struct OffsetDetection {
    bool found = false;
    int64_t offset = 0;
    int tracksMatched = 0;  // tracks whose checksum matched at that offset
    int tracksTried = 0;    // tracks with a window and a database checksum
    int confidence = 0;     // the database's confidences behind the matches, summed
};

// The window the reader must keep of each track: Frame450WindowStart and
// Frame450WindowSamples (SampleWindows.h).
// `windows[k]` is audio track k + 1's uncorrected window, or nothing.
OffsetDetection DetectReadOffset(const std::vector<DbarChunk>& chunks,
                                 const std::vector<std::optional<SampleWindow>>& windows);

}  // namespace verify
