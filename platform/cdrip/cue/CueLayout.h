// Lays a cue sheet's files end to end as a disc: where each track and index
// falls in disc frames (1/75 s, from 0 at the first frame of the first file),
// where the lead-out is, and which bytes of which file (or which stretch of
// generated silence) make up each frame.
//
// PREGAP and POSTGAP are silence that no file holds: a track's PREGAP comes
// right before its first index, its POSTGAP right before the next track's
// first index (or the lead-out). Gaps held in the files ("appended to the
// previous track" or "prepended to the next", one FILE per track) come out
// the same as in a single-file sheet of the same disc.
#pragma once

#include <cstdint>
#include <vector>

#include "CueSheet.h"

namespace cue {

// A run of consecutive disc frames from one place.
struct DiscSegment {
    int64_t start = 0;      // first disc frame
    int64_t length = 0;     // frames
    int file = -1;          // index into CueSheet::files; -1 = silence
    int64_t fileFrame = 0;  // first frame within that file
};

struct TrackPlacement {
    int number = 1;
    int64_t pregapStart = 0;  // INDEX 00 (or the PREGAP's start); == start when the track has no gap
    int64_t start = 0;        // INDEX 01
    std::vector<std::pair<int, int64_t>> indexes;  // every index: number, disc frame
};

struct DiscLayout {
    std::vector<DiscSegment> segments;  // in disc order, covering [0, leadOut)
    std::vector<TrackPlacement> tracks;
    int64_t leadOut = 0;
};

// Bytes of one frame in `file`: the sector size of the tracks that point into
// it (2352 for audio and for WAVE files). Raises CueError when tracks of
// different sector sizes share one file.
int FileSectorSize(const CueSheet& sheet, int file);

// `fileFrames[i]` is the length of file i in frames. Raises CueError when an
// index lies beyond the end of its file.
DiscLayout LayOutDisc(const CueSheet& sheet, const std::vector<int64_t>& fileFrames);

}  // namespace cue
