// The AccurateRip database's answer for one disc ("dBAR" file): chunks one
// after another up to the end of the file, no file header, all integers
// little-endian. Each chunk (13 + 9·T bytes):
//   0   u8   T, the disc's audio track count
//   1   u32  id1       5  u32  id2       9  u32  cddb
//   13 + 9·(k − 1), per track k:
//       u8   confidence (how many submissions agree)
//       u32  checksum (v1 or v2; the chunk does not say which)
//       u32  offset-finding checksum of the 451st sector (0: none)
// Chunks usually stand for different pressings or checksum versions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "verify/AccurateRipDiscId.h"

namespace verify {

struct DbarTrack {
    int confidence = 0;
    uint32_t checksum = 0;
    uint32_t frame450 = 0;
};

struct DbarChunk {
    AccurateRipDiscId id;
    std::vector<DbarTrack> tracks;  // track k at k − 1
};

// A damaged or foreign answer; what() says what is wrong with it.
class DbarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every chunk of `data`. Throws DbarError for an empty or truncated file, a
// chunk that names another disc than `expected`, or a track count of 0.
std::vector<DbarChunk> ParseDbar(std::string_view data, const AccurateRipDiscId& expected);

}  // namespace verify
