#include "verify/ChecksumKernels.h"

#include <algorithm>

namespace verify {
namespace {

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

uint32_t Magnitude(uint16_t raw) {
    const int32_t value = static_cast<int16_t>(raw);
    return static_cast<uint32_t>(value < 0 ? -value : value);
}

// The bodies, inlined into each build below.
[[gnu::always_inline]] inline AccurateRipSums ProductsLoop(AccurateRipSums sums, const uint32_t* words,
                                                           std::size_t count, uint32_t position) {
    uint32_t v1 = sums.v1, v2 = sums.v2;
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t product = uint64_t{words[i]} * uint64_t{++position};
        v1 += static_cast<uint32_t>(product);
        v2 += static_cast<uint32_t>(product) + static_cast<uint32_t>(product >> 32);
    }
    return {v1, v2};
}

[[gnu::always_inline]] inline LevelAndSums LevelLoop(LevelAndSums sums, const uint32_t* words, std::size_t count,
                                                     uint32_t position) {
    uint32_t peak = sums.peak, weighted = sums.weighted, plain = sums.plain;
    for (std::size_t k = 0; k < count; ++k) {
        const uint32_t word = words[k];
        const uint32_t louder = std::max(Magnitude(static_cast<uint16_t>(word)), Magnitude(static_cast<uint16_t>(word >> 16)));
        peak = std::max(peak, louder);
        weighted += word * ++position;
        plain += word;
    }
    return {peak, weighted, plain};
}

__attribute__((target("avx2"))) AccurateRipSums ProductsAvx2(AccurateRipSums sums, const uint32_t* words,
                                                              std::size_t count, uint32_t position) {
    return ProductsLoop(sums, words, count, position);
}

__attribute__((target("avx2"))) LevelAndSums LevelAvx2(LevelAndSums sums, const uint32_t* words, std::size_t count,
                                                        uint32_t position) {
    return LevelLoop(sums, words, count, position);
}

}  // namespace

AccurateRipSums AddProducts(AccurateRipSums sums, const uint32_t* words, std::size_t count, uint32_t position) {
    if (HasAvx2()) return ProductsAvx2(sums, words, count, position);
    return ProductsLoop(sums, words, count, position);
}

LevelAndSums AddLevelAndSums(LevelAndSums sums, const uint32_t* words, std::size_t count, uint32_t position) {
    if (HasAvx2()) return LevelAvx2(sums, words, count, position);
    return LevelLoop(sums, words, count, position);
}

}  // namespace verify
