#include "RangeCoder.h"

#include <algorithm>
#include <bit>

namespace ape {

const uint32_t kOverflowTotals[65] = {
    0,     19578, 36160, 48417, 56323, 60899, 63265, 64435, 64971, 65232, 65351,
    65416, 65447, 65466, 65476, 65482, 65485, 65488, 65490, 65491, 65492, 65493,
    65494, 65495, 65496, 65497, 65498, 65499, 65500, 65501, 65502, 65503, 65504,
    65505, 65506, 65507, 65508, 65509, 65510, 65511, 65512, 65513, 65514, 65515,
    65516, 65517, 65518, 65519, 65520, 65521, 65522, 65523, 65524, 65525, 65526,
    65527, 65528, 65529, 65530, 65531, 65532, 65533, 65534, 65535, 65536};

void TRangeEncoder::PropagateCarry() {
    std::size_t i = out_.size() - 1;
    for (; out_[i] == 0xFF; --i) out_[i] = 0;
    ++out_[i];
}

void TRangeEncoder::Flush() {
    Normalize();
    const uint32_t last = (low_ >> kShiftBits) + 1;
    if (last > 0xFF) PropagateCarry();
    for (const uint32_t byte : {last & 0xFF, 0u, 0u, 0u}) out_.push_back(static_cast<uint8_t>(byte));
}

void TResidualCoder::EncodeRare(TRangeEncoder& coder, uint32_t overflow, uint32_t base,
                                uint32_t pivot) {
    if (overflow < kOverflowEscape) {
        coder.EncodeFrequency(kOverflowTotals[overflow],
                              kOverflowTotals[overflow + 1] - kOverflowTotals[overflow]);
    } else {
        coder.EncodeFrequency(kOverflowTotals[kOverflowEscape], 1);
        coder.EncodeBits((overflow >> 16) & 0xFFFF, 16);
        coder.EncodeBits(overflow & 0xFFFF, 16);
    }
    if (pivot < 65536) {
        coder.EncodeUniform(base, pivot);
    } else {
        // A wide pivot is split so that each uniform count stays below 2^16.
        const int length = std::bit_width(pivot);
        const uint32_t split = 1u << (length - 16);
        coder.EncodeUniform(base / split, pivot / split + 1);
        coder.EncodeUniform(base % split, split);
    }
}

}  // namespace ape
