// A disc's AccurateRip identity from its table of contents, and where the
// database keeps its entry.
//
// Only audio tracks count in the track number and the two sums: the data
// session of an enhanced CD and the data track 1 of a mixed-mode CD are
// left out, and an audio track's multiplier is its position among the audio
// tracks. The lead-out is the disc's real one (after an enhanced CD's data
// session). The third part is the freedb ID of the whole disc, data tracks
// included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "metadata/ServiceUrls.h"

namespace verify {

struct TocTrack {
    int number = 0;
    int32_t lba = 0;  // INDEX 01, counted from MSF 00:02:00
    bool audio = true;
};

struct DiscToc {
    std::vector<TocTrack> tracks;  // in disc order
    int32_t leadOut = 0;           // LBA of the disc's final lead-out
};

struct AccurateRipDiscId {
    int audioTracks = 0;
    uint32_t id1 = 0;
    uint32_t id2 = 0;
    uint32_t cddb = 0;

    // "nnn-id1-id2-cddb", hexadecimal in lower case.
    std::string Text() const;
    // "X/Y/Z/dBAR-nnn-id1-id2-cddb.bin", X to Z the last three digits of id1, last first.
    std::string DatabasePath() const;
    bool operator==(const AccurateRipDiscId&) const = default;
};

// Throws std::invalid_argument for a disc without audio tracks.
AccurateRipDiscId ComputeAccurateRipDiscId(const DiscToc& toc);

// The identity from its Text() (as a rip log keeps it); nothing for any other text.
std::optional<AccurateRipDiscId> ParseAccurateRipDiscId(const std::string& text);

// `baseUrl` (no trailing slash needed) joined with the disc's database path.
std::string AccurateRipUrl(const std::string& baseUrl, const AccurateRipDiscId& id);

constexpr const char* DefaultAccurateRipUrl = metadata::AccurateRipDefaultUrl;

}  // namespace verify
