// The cue sheet written beside a rip: one FILE per ripped track, each gap at
// the end of the file of the track before it (the usual convention), with
// the disc's catalogue number, each track's ISRC and flags, and the titles
// and performers the rip was tagged with. Opened as a disc image, the sheet
// gives back the ripped tracks as they were ripped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cd/ACS_CDROM.h"
#include "rip/RipFiles.h"

// What the disc records beyond its audio, as the cue sheet needs it.
struct TRipDiscStructure {
    std::vector<CR_TOCENTRY> Toc;       // every track, then the lead-out
    std::vector<CR_TRACKINFO> Tracks;   // one per track of Toc
    std::vector<std::string> Isrcs;     // one per track; empty when none
    std::string Catalog;                // the disc's MCN (UPC/EAN); empty when none
};

// Reads the structure of the disc in `cd`'s current drive.
TRipDiscStructure ReadDiscStructure(TCDIn& cd);

// The sheet's text for the ripped `files` (in track order; those not
// written are left out) of the disc `structure`, named by their file names
// relative to `folder`.
std::string RipCueSheetText(const TRipDiscStructure& structure, const std::vector<TRipFile>& files,
                            const TDiscTagValues& disc, const std::filesystem::path& folder);

// Writes the sheet as ALBUM.cue (or "Disc.cue") in the folder the written
// files share; an existing sheet is replaced only under the Overwrite
// policy. Nothing is written when no file was. Throws EACSException.
void WriteRipCueSheet(const TRipDiscStructure& structure, const std::vector<TRipFile>& files,
                      const TDiscTagValues& disc, const TRipFileChoices& choices);
