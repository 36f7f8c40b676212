// Stage 3 of the APE predictor: a sign-sign adaptive FIR filter ("NN
// filter") of order N over a 16-bit saturated copy of its input.
//
// Coefficient c[j] pairs with the value that entered N - j samples ago in the
// dot product; its adaptation step pairs with the value before that, because
// each sample's adaptation is deferred to the next sample and made in the
// same pass as that sample's dot product. A step is halved at ages 2, 3 and
// 9 of its life.
//
// Everything a sample needs that comes from the inputs alone (their 16-bit
// copies, their steps, the running average the steps come from) is worked
// out ahead of the sample, into sliding windows. Only the coefficients
// depend on earlier outputs: each sample adapts them by the sign of the
// previous residual.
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
    // The same, handing each residual in order to `sink` (a TResidualPairCoder)
    // as it is made; returns the sink.
    template <class TSink>
    TSink CompressBlock(int32_t* values, std::size_t count, TSink sink);

    int Order() const noexcept { return order_; }

private:
    static constexpr int kWindow = 512;

    // What the samples look back on: N inputs and N + 1 steps, and one more
    // step for the adaptation a sample may still owe its predecessor.
    int History() const noexcept { return order_ + 2; }
    // The windows' entries for the next `count` inputs, from position_ on:
    // their 16-bit copies, and the steps of the first `stepCount`.
    void PrepareWindows(const int32_t* values, int count, int stepCount);
    // In the vector loops, sample `i` of `count` (at `position`) puts the
    // step of a later input into the windows; returns the average after it.
    int32_t StepAhead(const int32_t* values, int i, int count, int position, int32_t average);
    // Filters `count` values that fit in the windows.
    template <class TSink>
    TSink Run(int32_t* values, int count, TSink sink);
    void RunPlain(int32_t* values, int count);
    __attribute__((target("avx2"))) void RunPlainAvx2(int32_t* values, int count);
    template <int kChunks, class TSink>
    __attribute__((target("avx2"), flatten)) TSink RunAhead(int32_t* values, int count, TSink sink);

    int order_;
    int shift_;
    std::vector<int16_t> coefficients_;
    // Sliding windows by position: sat16 of the inputs, their steps as
    // born, and the steps in their final form (an eighth). position_ is the
    // position of the next input.
    std::vector<int16_t> inputs_;
    std::vector<int16_t> steps_;
    std::vector<int16_t> finalSteps_;
    int position_ = 0;
    int16_t pendingDirection_ = 0;  // +1: add the steps, -1: subtract them, 0: none
    int32_t average_ = 0;           // running average of |input|
};

// The vector kernel, exposed for the filter's tests: adds `direction` (-1, 0
// or +1) times the steps `d` to the coefficients `c` (wrapping at 16 bits),
// then returns the wrapping int32 dot product of the new coefficients with
// `h`. `count` is a multiple of 16.
int32_t NNAdaptAndDot(int16_t* c, const int16_t* d, const int16_t* h, int count, int direction);

}  // namespace ape
