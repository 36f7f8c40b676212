// CD-TEXT of a disc in a physical drive, one item at a time, as UTF-8.
#pragma once

#include <optional>
#include <string>

#include "CdioHandles.h"

// Item `item` (CR_TEXT_*) of track `track` (1-based in the table of
// contents; 0: the disc) of the disc in a physical drive; nothing when
// there is none.
std::optional<std::string> ReadCdText(CdIo_t* cdio, int track, int item);
