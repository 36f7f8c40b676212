// The tags of a ripped track: what the user chose to have tagged (from the
// application's settings or the command line's options) and the values one
// track gets from that choice. Plain data; a format that carries tags takes
// them through TRipFormat::ApplyTags.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rip/RipFormat.h"

// The options of the tagging formats that say what is tagged.
namespace TagOption {
inline constexpr std::string_view Title = "id3-title";  // a flag
inline constexpr std::string_view Track = "id3-track";  // a flag
inline constexpr std::string_view Album = "album";      // text
}  // namespace TagOption

struct TTagChoice {
    bool Title = false;  // the track's title as its title tag
    bool Track = false;  // the track number as its track tag
    std::string Album;   // the album tag; empty for none
};

// The values written; an empty one is not tagged.
struct TTrackTags {
    std::string Title;
    std::string Track;
    std::string Album;
};

// The choice the TagOption entries of `settings` make.
TTagChoice TagChoiceFrom(const TRipFormatSettings& settings);

// Every tag of track `number` titled `title`, as `choice` asks; a tag not
// chosen is empty, so that nothing of an earlier track is carried over.
TTrackTags TagsForTrack(int32_t number, const std::string& title, const TTagChoice& choice);
