// One step of a rip: one track of the CD input into one file. Both the
// application's queue and the command line's job start each track here; what
// they do around it (queueing, pacing, temporary names, progress) is theirs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cd/ACS_CDROM.h"
#include "rip/RipFormat.h"
#include "rip/TrackTags.h"

struct TRipStep {
    const TRipFormat* Format = nullptr;
    int32_t Track = 0;
    std::string Title;
    std::string FilePath;  // the file the writer writes
    TTagChoice Tags;
    // The sectors the file holds, when not exactly the track (its gap moved,
    // or the whole disc).
    std::optional<TSectorRange> Sectors;
};

// Points `cd` at `track` alone, or at `sectors` when given.
void PointAtTrack(TCDIn& cd, int32_t track, const std::optional<TSectorRange>& sectors);

// Points `cd` at the step's audio, names the writer's file, hands the
// writer the track's tags when its format carries them, and runs it. Returns
// once the run is started; the writer's events report its end. The writer
// must be of `step.Format` and read from `cd`. Throws what `Run` throws.
void StartRipStep(TCDIn& cd, TACSFileOut& writer, const TRipStep& step);
