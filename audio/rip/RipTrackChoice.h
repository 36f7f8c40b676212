// The tracks a rip of a disc takes: every audio track, or those asked for,
// each checked against the disc (a data track or one past the last is
// refused), with track 0, the audio hidden before track 1, when asked and
// present.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cd/ACS_CDROM.h"

struct TRipTrackChoice {
    std::vector<int32_t> Tracks;          // in the order asked; every audio track when none was
    std::optional<TSectorRange> Hidden;   // the sectors of track 0, when it is among them
};

// Throws EACSException naming the track that cannot be ripped, or when the
// disc has no audio at all. Reads the disc only to find track 0.
TRipTrackChoice ChooseRipTracks(TCDIn& cd, const std::vector<int32_t>& asked);

// How many of the disc's tracks hold audio.
int32_t AudioTrackCount(TCDIn& cd);
