// The cue sheet written beside a rip, with the disc's catalogue number, each
// track's ISRC and flags, and the titles and performers the rip was tagged
// with. For tracks ripped one file each it names one FILE per track and puts
// each gap where the rip put it: at the end of the previous track's file, at
// the start of the track's own, or (left out) as a PREGAP no file holds; the
// hidden track's file (track 0), when ripped with track 1, holds track 1's
// INDEX 00, so the sheet keeps the audio before track 1 where it was. For
// a whole-disc rip it names the one file, with every track's INDEX 00 and 01
// in it. Opened as a disc image, the sheet gives back the ripped tracks as
// they were ripped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "rip/RipDiscStructure.h"
#include "rip/RipFiles.h"

// The sheet's text for the ripped `files` (in track order; those not
// written are left out) of the disc `structure`, named by their file names
// relative to `folder`, with the gaps where `gaps` put them; `deemphasised`:
// the files of tracks with pre-emphasis were de-emphasised, so the sheet
// does not flag them.
std::string RipCueSheetText(const TRipDiscStructure& structure, const std::vector<TRipFile>& files,
                            const TDiscTagValues& disc, const std::filesystem::path& folder, TRipGapMode gaps,
                            bool deemphasised = false);

// Writes the sheet as ALBUM.cue (or "Disc.cue"; "ALBUM (LABEL).cue" with
// a `label`, see RipExtraFileName) in the folder the written files share;
// an existing sheet is replaced only under the Overwrite policy. Nothing is
// written when no file was. Throws EACSException.
void WriteRipCueSheet(const TRipDiscStructure& structure, const std::vector<TRipFile>& files,
                      const TDiscTagValues& disc, const TRipFileChoices& choices, const std::string& label = {});

// The sheet of a whole-disc rip into the file `fileName`, which holds the
// sectors `whole`; `tracks` carry each track's title and tags (Track, Title
// and Tags are read).
std::string WholeDiscCueSheetText(const TRipDiscStructure& structure, const TWholeDiscRange& whole,
                                  const std::vector<TRipFile>& tracks, const TDiscTagValues& disc,
                                  const std::string& fileName);

// Writes that sheet beside the whole-disc `file`, with the same name and
// ".cue" ("NAME (LABEL).cue" with a `label`); an existing sheet is replaced
// only under the Overwrite policy. Throws EACSException.
void WriteWholeDiscCueSheet(const TRipDiscStructure& structure, const TWholeDiscRange& whole,
                            const std::vector<TRipFile>& tracks, const TDiscTagValues& disc, const TRipFile& file,
                            const TRipFileChoices& choices, const std::string& label = {});
