// CD-TEXT of a disc or disc image, one item at a time, as UTF-8.
#pragma once

#include <optional>
#include <string>

#include "CdioHandles.h"

// Item `item` (CR_TEXT_*) of track `track` (1-based in the table of
// contents; 0: the disc) of `cdio`; nothing when there is none. A cue sheet
// is read by libcdio as ISO-8859-1 whatever it holds, so text of a disc image
// (`fromCueSheet`) that was UTF-8 in the sheet is decoded back to it.
std::optional<std::string> ReadCdText(CdIo_t* cdio, int track, int item, bool fromCueSheet);

// `text` as decoded once more: libcdio turned each byte of a UTF-8 sheet into
// a character, so when every character fits in a byte and those bytes form
// UTF-8 with at least one multi-byte sequence, those bytes are the text the
// sheet held. Anything else (a Latin-1 sheet, plain ASCII) comes back as it is.
std::string UndoDoubleUtf8(const std::string& text);
