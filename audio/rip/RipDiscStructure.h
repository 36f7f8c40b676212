// What a disc records beyond its audio (each track's gap, flags and ISRC,
// the catalogue number), and from it the sectors each ripped file holds:
// a track with its gap where the user wants the gaps, or the whole disc.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cd/ACS_CDROM.h"
#include "rip/PcmWindow.h"
#include "rip/RipGapMode.h"

struct TRipDiscStructure {
    std::vector<CR_TOCENTRY> Toc;       // every track, then the lead-out
    std::vector<CR_TRACKINFO> Tracks;   // one per track of Toc
    std::vector<std::string> Isrcs;     // one per track; empty when none
    std::string Catalog;                // the disc's MCN (UPC/EAN); empty when none

    int32_t TrackCount() const noexcept { return Toc.empty() ? 0 : static_cast<int32_t>(Toc.size()) - 1; }
    bool IsAudio(int32_t track) const;
    // The track was mastered with pre-emphasis (its FLAGS PRE).
    bool IsPreEmphasised(int32_t track) const;
    // The track's INDEX 01 sector, and where its gap (INDEX 00) begins.
    int32_t Start(int32_t track) const;
    int32_t GapStart(int32_t track) const;
    int32_t GapSectors(int32_t track) const { return Start(track) - GapStart(track); }
};

// Reads the structure of the disc in `cd`'s current drive.
TRipDiscStructure ReadDiscStructure(TCDIn& cd);

// The sectors of the file of audio track `track`. Audio before track 1's
// INDEX 01 is never part of track 1, and a data track's gap never part of
// the audio track before it.
TSectorRange TrackFileSectors(const TRipDiscStructure& disc, int32_t track, TRipGapMode mode);

// How a track is read when its file holds other sectors than the track's
// own (from its INDEX 01 to the next track's, as checksums count a track):
// the sectors that hold both, and where the file's and the track's bytes
// lie in them.
struct TTrackRead {
    TSectorRange Sectors;
    TPcmWindow File;
    TPcmWindow Track;
};

TTrackRead TrackReadFor(const TRipDiscStructure& disc, int32_t track, TRipGapMode mode);

// A whole-disc rip: the audio tracks in one file, from the first audio
// track's gap (for track 1: from the start of the disc, so that audio hidden
// before it is kept) to the end of the last audio track.
struct TWholeDiscRange {
    TSectorRange Sectors;
    int32_t FirstTrack = 0;
    int32_t LastTrack = 0;
};

// Throws EACSException when the disc has no audio track, or audio tracks on
// both sides of a data track (one file cannot hold them in order).
TWholeDiscRange WholeDiscSectors(const TRipDiscStructure& disc);
