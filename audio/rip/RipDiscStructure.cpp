#include "rip/RipDiscStructure.h"

#include <algorithm>

#include "pipeline/EACSException.h"

bool TRipDiscStructure::IsAudio(int32_t track) const {
    return track >= 1 && track <= TrackCount() &&
           Toc[static_cast<std::size_t>(track - 1)].TrackFlags == CR_AUDIO_TRACK_FLAGS;
}

bool TRipDiscStructure::IsPreEmphasised(int32_t track) const {
    const auto index = static_cast<std::size_t>(track - 1);
    return track >= 1 && index < Tracks.size() && Tracks[index].PreEmphasis != 0;
}

int32_t TRipDiscStructure::Start(int32_t track) const { return Toc.at(static_cast<std::size_t>(track - 1)).StartSector; }

int32_t TRipDiscStructure::GapStart(int32_t track) const {
    const auto index = static_cast<std::size_t>(track - 1);
    const int32_t start = Start(track);
    if (index >= Tracks.size()) return start;
    // The track before ends where the gap begins at the earliest.
    const int32_t earliest = track > 1 ? Start(track - 1) : 0;
    return std::clamp(Tracks[index].PregapSector, earliest, start);
}

TRipDiscStructure ReadDiscStructure(TCDIn& cd) {
    TRipDiscStructure structure;
    structure.Toc = cd.TableOfContents();
    for (int32_t track = 1; track <= structure.TrackCount(); ++track) {
        CR_TRACKINFO none{};
        none.PregapSector = structure.Start(track);
        structure.Tracks.push_back(cd.TrackInfo(track).value_or(none));
        structure.Isrcs.push_back(cd.CdText(track, CR_TEXT_ISRC).value_or(""));
    }
    structure.Catalog = cd.CdText(0, CR_TEXT_UPC_EAN).value_or("");
    return structure;
}

TSectorRange TrackFileSectors(const TRipDiscStructure& disc, int32_t track, TRipGapMode mode) {
    const int32_t next = track + 1;
    const int32_t nextStart = disc.Toc.at(static_cast<std::size_t>(track)).StartSector;  // or the lead-out
    // The next track's gap belongs to this file only when gaps are appended.
    const bool nextGapIsAudio = disc.IsAudio(next);
    const int32_t end = mode == TRipGapMode::Appended || !nextGapIsAudio ? nextStart : disc.GapStart(next);
    const bool ownGap = mode == TRipGapMode::Prepended && track > 1 && disc.IsAudio(track - 1);
    return {ownGap ? disc.GapStart(track) : disc.Start(track), end};
}

TTrackRead TrackReadFor(const TRipDiscStructure& disc, int32_t track, TRipGapMode mode) {
    const TSectorRange file = TrackFileSectors(disc, track, mode);
    const TSectorRange own = TrackFileSectors(disc, track, TRipGapMode::Appended);
    const TSectorRange both{std::min(file.First, own.First), std::max(file.End, own.End)};
    auto window = [&](const TSectorRange& part) {
        return TPcmWindow{int64_t{part.First - both.First} * CDSectorBytes, int64_t{part.Sectors()} * CDSectorBytes};
    };
    return {both, window(file), window(own)};
}

TWholeDiscRange WholeDiscSectors(const TRipDiscStructure& disc) {
    TWholeDiscRange whole;
    for (int32_t track = 1; track <= disc.TrackCount(); ++track) {
        if (!disc.IsAudio(track)) continue;
        if (whole.FirstTrack == 0) whole.FirstTrack = track;
        else if (whole.LastTrack != track - 1)
            throw EACSException("The disc's audio tracks lie on both sides of a data track; one file cannot hold them.");
        whole.LastTrack = track;
    }
    if (whole.FirstTrack == 0) throw EACSException("The disc has no audio tracks.");
    whole.Sectors.First = whole.FirstTrack == 1 ? 0 : disc.Start(whole.FirstTrack);
    whole.Sectors.End = disc.Toc.at(static_cast<std::size_t>(whole.LastTrack)).StartSector;
    return whole;
}
