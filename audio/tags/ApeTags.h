// APEv2 items for Monkey's Audio files, with the keys Picard writes (APE keys
// compare without regard to case) and the cover as the binary item
// "Cover Art (Front)": a file name, a NUL, then the image bytes.
#pragma once

#include "TagValues.h"

namespace TagLib::APE { class Tag; }

void FillApeTag(TagLib::APE::Tag& tag, const TDiscTagValues& disc, const TTrackTagValues& track);
