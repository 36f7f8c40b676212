// Vorbis comments for FLAC and Ogg Vorbis files, with the field names that
// MusicBrainz Picard writes and reads.
#pragma once

#include <memory>

#include "TagValues.h"

namespace TagLib {
namespace Ogg { class XiphComment; }
namespace FLAC { class Picture; }
}  // namespace TagLib

// Sets every field of `comment` that the tags know; a field left empty in the
// tags is removed. Pictures are not touched (FLAC keeps them in blocks of
// their own, Ogg in the comment: see below).
void FillVorbisComment(TagLib::Ogg::XiphComment& comment, const TDiscTagValues& disc, const TTrackTagValues& track);

// A FLAC picture record of type "front cover": the block FLAC stores as it is
// and Ogg Vorbis stores base64-encoded as METADATA_BLOCK_PICTURE.
std::unique_ptr<TagLib::FLAC::Picture> FrontCoverPicture(const TCoverArt& cover);
