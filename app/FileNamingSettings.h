// The stored choices for the files of a rip: the naming template, how safe
// the names are made, what happens to a file that exists, the playlist, the
// cover (embedded or not, and the user's own picture), the cue sheet, where
// the gaps go, the whole disc in one file, and de-emphasis.
#pragma once

#include "rip/RipFiles.h"

// From the settings store; a missing or unreadable value reads as its
// default (%title%, Portable, Overwrite, no playlist, the cover embedded, no
// picture of the user's, no cue sheet, gaps appended, a file a track, no
// de-emphasis).
// "Don't overlay file when have same name" (RefuseOverwrite) makes the
// policy Refuse whatever else is stored.
TRipFileChoices ReadFileChoices();
void WriteFileChoices(const TRipFileChoices& choices);
