#include "RiffInfoTags.h"

#include <string>
#include <utility>

#include <taglib/infotag.h>

#include "TagTexts.h"

void FillRiffInfoTag(TagLib::RIFF::Info::Tag& tag, const TDiscTagValues& disc, const TTrackTagValues& track) {
    // ITRK is the track number field readers look for (TagLib's own
    // setTrack() writes IPRT instead).
    const std::pair<const char*, std::string> fields[] = {
        {"INAM", track.Title},
        {"IART", ArtistOf(disc, track)},
        {"IPRD", disc.Album},
        {"ITRK", NumberText(track.TrackNumber)},
        {"ICRD", disc.Date},
        {"IGNR", disc.Genre},
        {"ICMT", track.Comment},
    };
    for (const auto& [id, value] : fields) {
        tag.removeField(id);
        if (!value.empty()) tag.setFieldText(id, Utf8(value));
    }
}
