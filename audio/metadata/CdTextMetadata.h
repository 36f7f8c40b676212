// A disc's CD-TEXT as disc metadata: the disc's and each track's title,
// performer, songwriter, composer, genre, message, UPC/EAN and ISRC.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "metadata/DiscMetadata.h"

class TCDIn;

namespace metadata {

// Item `item` (CR_TEXT_*) of track `track` (0: the disc), or nothing.
using CdTextItem = std::function<std::optional<std::string>(int32_t track, int32_t item)>;

DiscMetadata CdTextMetadata(int32_t trackCount, const CdTextItem& item);

// The CD-TEXT of the disc in `cd`'s current drive.
DiscMetadata ReadCdTextMetadata(TCDIn& cd, int32_t trackCount);

}  // namespace metadata
