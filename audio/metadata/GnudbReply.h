// Reads the replies of gnudb's CDDB protocol (level 6, UTF-8): the matches of
// a "cddb query" and the xmcd entry of a "cddb read". Lines end in LF or CRLF.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "metadata/DiscMetadata.h"

namespace metadata {

struct GnudbMatch {
    std::string category;  // one of the eleven CDDB categories
    std::string discId;    // may differ from the disc's own on an inexact match
    std::string title;     // "Artist / Title" as listed
};

struct GnudbQueryReply {
    enum class Kind { Matches, NoMatch, Error } kind = Kind::Error;
    std::vector<GnudbMatch> matches;  // Matches only
    bool exact = true;                // false for code 211
    std::string message;              // the server's line, for Error
};

GnudbQueryReply ReadGnudbQueryReply(const std::string& body);

// The entry of a "cddb read" reply (code 210) as disc values with `trackCount`
// tracks; nothing when the reply is not an entry or its text is not UTF-8.
// DTITLE "Artist / Title" splits at the first " / " (without one, the artist
// is the title); on a disc whose artist starts with "Various", a track title
// "Artist / Title" splits the same way.
std::optional<DiscMetadata> ReadGnudbEntry(const std::string& body, std::size_t trackCount);

}  // namespace metadata
