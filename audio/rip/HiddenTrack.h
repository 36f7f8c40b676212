// Audio hidden before track 1: a disc whose track 1 starts after the disc
// does (its INDEX 01 later than sector 0) may hold a song there that only a
// player rewinding from track 1 reaches. When those sectors are not all
// silence they are offered as track 0, "Hidden track".
#pragma once

#include <cstdint>
#include <optional>

#include "cd/ACS_CDROM.h"

constexpr int32_t kHiddenTrack = 0;
constexpr const char* kHiddenTrackTitle = "Hidden track";

// Reads the sectors before track 1 of the disc in `cd`'s current drive up
// to the first sample that is not zero; their range when there is one.
// Nothing when track 1 starts the disc, is a data track, or those sectors
// cannot be read. `cd` must be idle; it is left pointing at that range.
std::optional<TSectorRange> FindHiddenTrack(TCDIn& cd);

// Its time, packed as TCDIn::TrackTime packs a track's.
uint32_t HiddenTrackTime(const TSectorRange& sectors);
