// ID3 tags: ID3v2.4 frames for MP3 files and the ID3 chunk of WAV files, laid out as
// MusicBrainz Picard writes and reads them: text frames for the common
// fields, TXXX frames with Picard's exact (case-sensitive) descriptions for
// the rest, and a UFID frame owned by http://musicbrainz.org for the
// recording. Frames the tags do not cover are kept.
#pragma once

#include "TagValues.h"

namespace TagLib::ID3v1 { class Tag; }
namespace TagLib::ID3v2 { class Tag; }

void FillId3v2Tag(TagLib::ID3v2::Tag& tag, const TDiscTagValues& disc, const TTrackTagValues& track);

// The ID3v1 fields of an MP3 file kept in step with the ID3v2 tag: title,
// artist, album, year, comment, track and genre, each replaced (TagLib's own
// duplication only fills fields that are empty, so LAME's would stay).
void FillId3v1Tag(TagLib::ID3v1::Tag& tag, const TDiscTagValues& disc, const TTrackTagValues& track);

// ID3v1 holds Latin-1 only: other characters become '?' instead of the
// stray bytes TagLib would write. Installed once, for the whole process.
void UseLatin1ForId3v1();
