// The tag values a rip takes from the disc's metadata (CD-TEXT or an online
// release), before the user's own choices are laid over them.
#pragma once

#include <cstdint>

#include "metadata/DiscMetadata.h"
#include "tags/TagValues.h"
#include "verify/RipLog.h"

// Whether a source gave the disc anything to tag with.
bool HasMetadata(const metadata::DiscMetadata& disc);

// The release's values; `trackTotal` is the number of audio tracks.
TDiscTagValues DiscTagsFromMetadata(const metadata::DiscMetadata& disc, int32_t trackTotal);

// Fills the fields of `tags` that are still empty from track `number` of `disc`.
void AddTrackMetadata(TTrackTagValues& tags, const metadata::DiscMetadata& disc, int32_t number);

// Where the disc's titles came from, for the rip log.
verify::RipLogTitles TitlesForLog(const metadata::DiscMetadata& disc);
