#include "rip/RipPlan.h"

#include "rip/MetadataTags.h"
#include "tags/CoverArt.h"

TRipPlan PlanRip(const TRipPlanRequest& request) {
    TRipPlan plan;
    const bool found = HasMetadata(request.Found);
    plan.Disc = found ? DiscTagsFromMetadata(request.Found, request.AudioTrackCount)
                      : DiscTagsFor(request.TagChoice, request.AudioTrackCount);
    if (!request.TagChoice.Album.empty()) plan.Disc.Album = request.TagChoice.Album;
    plan.Disc.Cover = request.Cover;
    std::vector<TRipTrackRequest> tracks = request.Tracks;
    for (TRipTrackRequest& track : tracks)
        if (track.Artist.empty()) track.Artist = request.Found.Track(track.Track).artist.value;
    plan.Files = PlanRipFiles(request.Folder, *request.Format, tracks, plan.Disc, request.TagChoice, request.Files);
    if (found)
        for (TRipFile& file : plan.Files) AddTrackMetadata(file.Tags, request.Found, file.Track);
    return plan;
}

std::shared_ptr<const TCoverArt> CoverFromLookup(const metadata::CoverImage& image) {
    std::optional<TCoverArt> cover = CoverArtFromBytes(std::vector<unsigned char>(image.bytes.begin(), image.bytes.end()));
    if (!cover) return nullptr;
    return std::make_shared<const TCoverArt>(std::move(*cover));
}
