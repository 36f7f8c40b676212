// Stage 3 of the APE predictor: a sign-sign adaptive FIR filter ("NN
// filter") of order N over a 16-bit saturated copy of its input.
//
// Coefficient c[j] pairs with the value that entered N - j samples ago in the
// dot product; its adaptation step pairs with the value before that, because
// each sample's adaptation is deferred to the next sample and made in the
// same pass as that sample's dot product (one sweep over the coefficients
// instead of two). A step is halved at ages 2, 3 and 9 of its life.
//
// The newest 16 inputs, steps and coefficients stay in vector registers for
// a whole block: they are the ones every sample changes, and keeping them
// out of memory spares each sample a wide load of bytes that were stored a
// moment before (which the processor cannot forward and has to wait for).
// Older inputs and steps are written to sliding windows as they are born,
// the steps in their final decayed form, and only read once they are older
// than 16 samples.
#pragma once

#include <array>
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

    // How many of the newest values live in registers.
    static constexpr int kRecent = 16;

private:
    static constexpr int kWindow = 512;

    // The block loop, with the sweep over the older values that suits the processor.
    template <class TSweep>
    void Run(int32_t* values, std::size_t count);
    void RunAvx2(int32_t* values, std::size_t count);

    int order_;
    int shift_;
    // Coefficients of the values older than the newest kRecent.
    std::vector<int16_t> olderCoefficients_;
    // Sliding windows by position: sat16 of the inputs and the fully
    // decayed steps; position_ is the position of the next input.
    std::vector<int16_t> inputs_;
    std::vector<int16_t> steps_;
    int position_ = 0;
    // The register part between blocks, oldest first.
    alignas(16) std::array<int16_t, kRecent> recentCoefficients_{};
    alignas(16) std::array<int16_t, kRecent> recentInputs_{};
    alignas(16) std::array<int16_t, kRecent> recentSteps_{};  // as the pending adaptation uses them
    int16_t pendingStep_ = 0;       // the last sample's step, not yet in recentSteps_
    int16_t pendingDirection_ = 0;  // +1: add the steps, -1: subtract them, 0: none
    int32_t average_ = 0;           // running average of |input|
};

// The vector kernel, exposed for the filter's tests: adds `direction` (-1, 0
// or +1) times the steps `d` to the coefficients `c` (wrapping at 16 bits),
// then returns the wrapping int32 dot product of the new coefficients with
// `h`. `count` is a multiple of 16.
int32_t NNAdaptAndDot(int16_t* c, const int16_t* d, const int16_t* h, int count, int direction);

}  // namespace ape
