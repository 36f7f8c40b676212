// The identifiers the web services know a disc by, computed from its table
// of contents with libdiscid (no drive needed).
#pragma once

#include <string>

#include "metadata/DiscToc.h"

namespace metadata {

struct DiscIds {
    std::string musicBrainz;  // 28 characters, ending in "-"
    std::string freedb;       // 8 hexadecimal digits, as gnudb uses it (of every track, data included)
    std::string toc;          // "first last leadout offset1 ... offsetN", MusicBrainz's toc= value
};

// Throws std::invalid_argument with libdiscid's reason when the table cannot
// identify a disc (no tracks, more than 99, addresses out of order), and
// std::runtime_error "libdiscid.so.0 library could not be loaded." when it
// cannot be loaded (it is loaded by the first call).
DiscIds ComputeDiscIds(const DiscToc& toc);

}  // namespace metadata
