#include "rip/RipPlan.h"

#include "rip/MetadataTags.h"
#include "tags/CoverArt.h"

namespace {

std::shared_ptr<const TCoverArt> UserCover(const std::string& file) {
    try {
        return std::make_shared<const TCoverArt>(LoadCoverArt(file));
    } catch (const EACSException& e) {
        throw ECoverPicture(e.what());
    }
}

TDiscTagValues PlannedDiscTags(const TRipPlanRequest& request) {
    TDiscTagValues disc = HasMetadata(request.Found) ? DiscTagsFromMetadata(request.Found, request.AudioTrackCount)
                                                     : DiscTagsFor(request.TagChoice, request.AudioTrackCount);
    if (!request.TagChoice.Album.empty()) disc.Album = request.TagChoice.Album;
    disc.Cover = request.Files.CoverFile.empty() ? request.Cover : UserCover(request.Files.CoverFile);
    return disc;
}

std::vector<TRipTrackRequest> TracksWithArtists(const TRipPlanRequest& request) {
    std::vector<TRipTrackRequest> tracks = request.Tracks;
    for (TRipTrackRequest& track : tracks)
        if (track.Artist.empty()) track.Artist = request.Found.Track(track.Track).artist.value;
    return tracks;
}

void AddFoundTags(const TRipPlanRequest& request, std::vector<TRipFile>& files) {
    if (!HasMetadata(request.Found)) return;
    for (TRipFile& file : files) AddTrackMetadata(file.Tags, request.Found, file.Track);
}

}  // namespace

TRipPlan PlanRip(const TRipPlanRequest& request) {
    TRipPlan plan;
    plan.Disc = PlannedDiscTags(request);
    plan.Files = PlanRipFiles(request.Folder, *request.Format, TracksWithArtists(request), plan.Disc,
                              request.TagChoice, request.Files);
    AddFoundTags(request, plan.Files);
    return plan;
}

TWholeDiscPlan PlanWholeDiscRip(const TRipPlanRequest& request) {
    TWholeDiscPlan plan;
    plan.Disc = PlannedDiscTags(request);
    plan.File = PlanWholeDiscFile(request.Folder, *request.Format, plan.Disc, request.Files);
    for (const TRipTrackRequest& track : TracksWithArtists(request)) {
        plan.Tracks.push_back({track.Track, track.Title, {}, {}, false, false, TrackTagsFor(track, request.TagChoice)});
    }
    AddFoundTags(request, plan.Tracks);
    return plan;
}

std::shared_ptr<const TCoverArt> CoverFromLookup(const metadata::CoverImage& image) {
    std::optional<TCoverArt> cover = CoverArtFromBytes(std::vector<unsigned char>(image.bytes.begin(), image.bytes.end()));
    if (!cover) return nullptr;
    return std::make_shared<const TCoverArt>(std::move(*cover));
}
