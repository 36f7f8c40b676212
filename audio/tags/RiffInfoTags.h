// The RIFF LIST/INFO chunk of WAV files: the handful of fields that RIFF
// readers without ID3 support show. Written in UTF-8 (TagLib's default), so
// non-Latin text survives; readers that assume windows-1252 show such
// characters wrongly, the ID3 chunk beside it carries them exactly.
#pragma once

#include "TagValues.h"

namespace TagLib::RIFF::Info { class Tag; }

void FillRiffInfoTag(TagLib::RIFF::Info::Tag& tag, const TDiscTagValues& disc, const TTrackTagValues& track);
