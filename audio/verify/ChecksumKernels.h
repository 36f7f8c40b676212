// The loops the checksums run over every sample of a rip, written so that the
// compiler takes several samples at once, and built twice: for AVX2 and for
// any x86-64, the processor choosing at run time. (Not with target_clones,
// whose resolver runs before a sanitizer's runtime is ready.)
#pragma once

#include <cstddef>
#include <cstdint>

#include "verify/AccurateRipChecksum.h"

namespace verify {

// Adds word · position to v1 and the two halves of the 64-bit product to
// v2, for the words at the positions after `position` (1-based; a track has
// fewer than 2^32 samples, so each product is 32 × 32 bits).
AccurateRipSums AddProducts(AccurateRipSums sums, const uint32_t* words, std::size_t count, uint32_t position);

// A track's peak level and its two sums over every sample, modulo 2^32.
struct LevelAndSums {
    uint32_t peak = 0;      // the largest magnitude of either channel
    uint32_t weighted = 0;  // Σ word · position
    uint32_t plain = 0;     // Σ word
};
LevelAndSums AddLevelAndSums(LevelAndSums sums, const uint32_t* words, std::size_t count, uint32_t position);

}  // namespace verify
