// The table of contents of a disc, as the library hands it out.
#pragma once

#include <optional>
#include <vector>

#include "CdioHandles.h"
#include "cdrip.h"

// One entry per track, then the lead-out; nothing when the disc has no
// readable table of contents.
std::optional<std::vector<CR_TOCENTRY>> ReadTableOfContents(CdIo_t* cdio);
