// Reads the JSON body of MusicBrainz's disc ID lookup (/ws/2/discid/...): an
// exact hit (a "disc" object with its releases), a list of releases matched
// by track lengths (the toc= fall-back), or a CD stub. Each release becomes
// one candidate per medium that matches the disc, with that medium's tracks.
#pragma once

#include <string>

#include "metadata/DiscIds.h"
#include "metadata/LookupResult.h"

namespace metadata {

// Found with the candidates, NotFound when none matches, Failed when the
// body is not JSON of a known shape. Never throws for what the body holds.
LookupResult ReadMusicBrainzDiscReply(const std::string& body, const DiscIds& ids, const DiscToc& toc);

}  // namespace metadata
