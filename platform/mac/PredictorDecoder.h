// The inverse of the prediction pipeline of one coded sequence (mono X, or
// stereo X or Y): the level's NN filters in decoder order (smallest first),
// then the adaptive offset predictor, then the first-order filter. The NN
// stage depends on nothing but its own sequence, so it runs over a whole
// stretch of residuals at once; stages 2 and 1 take one value at a time,
// because a stereo sequence's cross input is the other sequence's output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "NNFilterDecoder.h"

namespace ape {

class TSequenceDecoder {
public:
    explicit TSequenceDecoder(int level);

    void Reset();
    // Undoes the NN filters over `count` residuals, in place.
    void UnfilterBlock(int32_t* values, std::size_t count) {
        for (TNNFilterDecoder& filter : nnFilters_) filter.DecompressBlock(values, count);
    }
    // Rebuilds one sample from its stage-2 residual and the raw cross input (0 for mono).
    int32_t Decompress(int32_t residual, int32_t cross) {
        const int32_t crossFiltered = static_cast<int32_t>(
            uint32_t(cross) - uint32_t((int32_t(uint32_t(previousCross_) * 31u)) >> 5));
        previousCross_ = cross;
        const int32_t filtered = Unpredict(residual, crossFiltered);
        const int32_t value = static_cast<int32_t>(
            uint32_t(filtered) + uint32_t((int32_t(uint32_t(previousMain_) * 31u)) >> 5));
        previousMain_ = value;
        return value;
    }

private:
    static int32_t Sign(int32_t value) { return (value > 0) - (value < 0); }

    // Stage 2 backwards; products and sums wrap at 32 bits, as the encoder's do.
    int32_t Unpredict(int32_t residual, int32_t b) {
        const uint32_t e0 = uint32_t(b) - uint32_t(lastCross_);
        const uint32_t mainSum = uint32_t(lastMain_) * uint32_t(main_[0]) + uint32_t(mainDeltas_[0]) * uint32_t(main_[1]) +
                                 uint32_t(mainDeltas_[1]) * uint32_t(main_[2]) + uint32_t(mainDeltas_[2]) * uint32_t(main_[3]);
        const uint32_t crossSum = uint32_t(b) * uint32_t(cross_[0]) + e0 * uint32_t(cross_[1]) +
                                  uint32_t(crossDeltas_[0]) * uint32_t(cross_[2]) +
                                  uint32_t(crossDeltas_[1]) * uint32_t(cross_[3]) +
                                  uint32_t(crossDeltas_[2]) * uint32_t(cross_[4]);
        const int32_t prediction = static_cast<int32_t>(mainSum + uint32_t(static_cast<int32_t>(crossSum) >> 1));
        const int32_t value = static_cast<int32_t>(uint32_t(residual) + uint32_t(prediction >> 10));

        const int32_t direction = Sign(residual);
        main_[0] += direction * Sign(lastMain_);
        main_[1] += direction * Sign(mainDeltas_[0]);
        main_[2] += direction * Sign(mainDeltas_[1]);
        main_[3] += direction * Sign(mainDeltas_[2]);
        cross_[0] += direction * Sign(b);
        cross_[1] += direction * Sign(static_cast<int32_t>(e0));
        cross_[2] += direction * Sign(crossDeltas_[0]);
        cross_[3] += direction * Sign(crossDeltas_[1]);
        cross_[4] += direction * Sign(crossDeltas_[2]);

        mainDeltas_ = {static_cast<int32_t>(uint32_t(value) - uint32_t(lastMain_)), mainDeltas_[0], mainDeltas_[1]};
        lastMain_ = value;
        crossDeltas_ = {static_cast<int32_t>(e0), crossDeltas_[0], crossDeltas_[1]};
        lastCross_ = b;
        return value;
    }

    std::vector<TNNFilterDecoder> nnFilters_;
    int32_t previousMain_ = 0;   // stage 1: the previous rebuilt main value
    int32_t previousCross_ = 0;  // stage 1: the previous raw cross value
    std::array<int32_t, 4> main_{};
    std::array<int32_t, 5> cross_{};
    int32_t lastMain_ = 0;
    std::array<int32_t, 3> mainDeltas_{};
    int32_t lastCross_ = 0;
    std::array<int32_t, 3> crossDeltas_{};
};

}  // namespace ape
