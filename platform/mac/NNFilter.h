// Stage 3 of the APE predictor: a sign-sign adaptive FIR filter ("NN
// filter") of order N over a 16-bit saturated copy of its input.
//
// Coefficient c[j] pairs with the value that entered N - j samples ago, both
// in the dot product and in the adaptation. The histories of inputs and of
// adaptation steps are kept in sliding windows so that the last N entries are
// always contiguous; the window length has no effect on the output.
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

    int order_;
    int shift_;
    std::vector<int16_t> coefficients_;
    std::vector<int16_t> inputs_;  // sat16 of past inputs; [position_ - order_, position_)
    std::vector<int16_t> steps_;   // past adaptation steps, aligned with inputs_
    int position_ = 0;
    int32_t average_ = 0;  // running average of |input|
};

// The vector kernels, exposed for the filter's tests: wrapping int32 dot
// product of two int16 arrays, and coefficient adaptation (c += d, or c -= d,
// wrapping at 16 bits). `count` is a multiple of 16.
int32_t NNDotProduct(const int16_t* a, const int16_t* b, int count);
void NNAdapt(int16_t* coefficients, const int16_t* steps, int count, bool subtract);

}  // namespace ape
