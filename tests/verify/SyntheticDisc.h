// The reproducible test discs of the checksum tables: sample g of the disc
// (counted from LBA 0) has left = 7·g and right = −3·g, modulo 2^16.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verify/AccurateRipChecksum.h"

namespace synthetic {

inline uint32_t Word(int64_t g) {
    const auto left = static_cast<uint32_t>((7 * g) & 0xFFFF);
    const auto right = static_cast<uint32_t>((-3 * g) & 0xFFFF);
    return left | right << 16;
}

// Sector addresses of the tracks, then the lead-out.
inline std::vector<uint32_t> TrackWords(const std::vector<int64_t>& sectors, std::size_t track) {
    std::vector<uint32_t> words;
    for (int64_t g = sectors[track - 1] * 588; g < sectors[track] * 588; ++g) words.push_back(Word(g));
    return words;
}

inline std::string Bytes(const std::vector<uint32_t>& words) {
    std::string bytes;
    for (uint32_t w : words) {
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((w >> shift) & 0xFF);
    }
    return bytes;
}

}  // namespace synthetic
