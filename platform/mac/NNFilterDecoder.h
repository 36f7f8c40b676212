// The inverse of one NN filter (stage 3 of the APE predictor): rebuilds the
// filter's input from its residual. The state and its updates are those of
// TNNFilter, so that decoder and encoder adapt alike sample by sample; the
// coefficient sweep is shared with it (NNAdaptAndDot).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ape {

class TNNFilterDecoder {
public:
    TNNFilterDecoder(int order, int shift);

    void Reset();
    // Replaces each of `count` residuals by the value that entered the filter, in order.
    void DecompressBlock(int32_t* values, std::size_t count);

private:
    static constexpr int kWindow = 512;

    inline int32_t DecompressOne(int32_t residual);

    int order_;
    int shift_;
    std::vector<int16_t> coefficients_;
    // sat16 of past inputs, [position_ - order_, position_) the last N.
    std::vector<int16_t> inputs_;
    // Past adaptation steps aligned with inputs_; the pending adaptation uses
    // [position_ - 1 - order_, position_ - 1).
    std::vector<int16_t> steps_;
    int position_ = 0;
    int32_t average_ = 0;       // running average of |input|
    int pendingDirection_ = 0;  // +1: add the steps, -1: subtract them, 0: none
};

}  // namespace ape
