// Stage 3 of the APE predictor: a sign-sign adaptive FIR filter ("NN
// filter") of order N over a 16-bit saturated copy of its input.
//
// Coefficient c[j] pairs with the value that entered N - j samples ago, both
// in the dot product and in the adaptation. The histories of inputs and of
// adaptation steps are kept in sliding windows so that the recent entries are
// always contiguous; the window length has no effect on the output.
//
// Each sample's coefficient adaptation is deferred to the next sample and
// made in the same pass as that sample's dot product (one sweep over the
// coefficients instead of two). The decay of the step history that follows
// an adaptation is deferred with it, so the outputs are exactly those of the
// plain order: dot product, adaptation, decay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ape {

class TNNFilter {
public:
    TNNFilter(int order, int shift);

    void Reset();
    // Takes one value from the previous stage and returns this stage's residual.
    int32_t Compress(int32_t input);
    // Replaces each of `count` values by its residual, in order.
    void CompressBlock(int32_t* values, std::size_t count);

    int Order() const noexcept { return order_; }

private:
    static constexpr int kWindow = 512;

    inline int32_t CompressOne(int32_t input);
    inline int32_t AdaptAndDot();

    int order_;
    int shift_;
    std::vector<int16_t> coefficients_;
    // sat16 of past inputs, [position_ - order_, position_) the last N.
    std::vector<int16_t> inputs_;
    // Past adaptation steps, aligned with inputs_; the pending adaptation
    // uses [position_ - 1 - order_, position_ - 1).
    std::vector<int16_t> steps_;
    int position_ = 0;
    int32_t average_ = 0;          // running average of |input|
    int pendingDirection_ = 0;     // +1: add the steps, -1: subtract them, 0: none
};

// The vector kernel, exposed for the filter's tests: adds `direction` (-1, 0
// or +1) times the steps `d` to the coefficients `c` (wrapping at 16 bits),
// then returns the wrapping int32 dot product of the new coefficients with
// `h`. `count` is a multiple of 16.
int32_t NNAdaptAndDot(int16_t* c, const int16_t* d, const int16_t* h, int count, int direction);

}  // namespace ape
