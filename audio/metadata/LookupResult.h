// What a lookup of a disc at one web service came to.
#pragma once

#include <string>
#include <vector>

#include "metadata/DiscMetadata.h"

namespace metadata {

enum class LookupStatus {
    Found,     // `releases` holds at least one
    NotFound,  // the service answered that it does not know the disc
    Busy,      // the service asked us to come back later
    Failed,    // no answer, or one that could not be read; `message` says which
};

struct LookupResult {
    LookupStatus status = LookupStatus::NotFound;
    std::vector<DiscMetadata> releases;  // each with the disc's tracks filled in
    std::string message;                 // for the user when not Found

    static LookupResult Failure(LookupStatus status, std::string message) {
        LookupResult result;
        result.status = status;
        result.message = std::move(message);
        return result;
    }
};

// `text` as one line of data: control characters (line breaks, escapes) are
// dropped and runs of spaces left at the ends trimmed, so that text from the
// network cannot move a terminal's cursor or split a log line.
std::string OneLine(const std::string& text);

}  // namespace metadata
