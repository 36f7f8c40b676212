/*
 * Rebuilds one NN filter's input from its residuals, one sample at a time. Each sample first makes
 * the previous sample's deferred sign adaptation together with the dot product over the last N
 * saturated inputs. The sample then rounds that product to a prediction and adds the residual. The
 * rebuilt input sets the next adaptation's direction, its own step and the running average. Inputs
 * and steps share sliding windows of N + 1 + 512 entries, which slide back to the front when full.
 */
#include "NNFilterDecoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "NNFilter.h"

namespace ape {

TNNFilterDecoder::TNNFilterDecoder(int order, int shift)
    : order_(order),
      shift_(shift),
      coefficients_(order),
      inputs_(order + 1 + kWindow),
      steps_(order + 1 + kWindow) {
    // NNAdaptAndDot needs a count that is a multiple of 16.
    if (order <= 0 || order % 16 != 0) throw std::invalid_argument("NN filter order");
    Reset();
}

void TNNFilterDecoder::Reset() {
    std::fill(coefficients_.begin(), coefficients_.end(), 0);
    std::fill(inputs_.begin(), inputs_.end(), 0);
    std::fill(steps_.begin(), steps_.end(), 0);
    // Starting at N + 1 keeps the lowest index read, position_ - 1 - order_, at 0 or above.
    position_ = order_ + 1;
    average_ = 0;
    pendingDirection_ = 0;
}

inline int32_t TNNFilterDecoder::DecompressOne(int32_t residual) {
    // The previous sample's adaptation, fused with this sample's dot product.
    const int32_t dot = NNAdaptAndDot(coefficients_.data(), steps_.data() + position_ - 1 - order_,
                                      inputs_.data() + position_ - order_, order_, pendingDirection_);
    // The previous sample's steps decay now that its adaptation is made.
    steps_[position_ - 2] >>= 1;
    // The steps that entered 2, 3 and 9 positions back are halved here, so each step decays at the
    // same ages as in TNNFilter.
    steps_[position_ - 3] >>= 1;
    steps_[position_ - 9] >>= 1;

    // The rounding addition is made in 64 bits, so it never wraps.
    const int64_t prediction = (int64_t(dot) + (int64_t(1) << (shift_ - 1))) >> shift_;
    // The sum is truncated through uint32_t, so it wraps modulo 2^32 with defined behaviour.
    const int32_t input = static_cast<int32_t>(static_cast<uint32_t>(int64_t(residual) + prediction));
    // A positive residual gives -1, a negative one +1, and zero gives no adaptation; the next
    // sample applies it.
    pendingDirection_ = (residual < 0) - (residual > 0);

    const int64_t magnitude = input < 0 ? -int64_t(input) : int64_t(input);
    int16_t step = 0;
    // With an average of 100: above 300 gives 32, above 133 gives 16, 1 to 133 gives 8, and 0
    // gives 0.
    if (magnitude > 3 * int64_t(average_))
        step = 32;
    else if (magnitude > (4 * int64_t(average_)) / 3)
        step = 16;
    else if (magnitude > 0)
        step = 8;
    // A positive input stores a negative step.
    if (input > 0) step = static_cast<int16_t>(-step);
    // The average moves a sixteenth of the way toward the magnitude, truncated: 100 and 260 give
    // 110.
    average_ = static_cast<int32_t>(average_ + (magnitude - average_) / 16);

    steps_[position_] = step;
    inputs_[position_] = static_cast<int16_t>(std::clamp<int32_t>(input, -32768, 32767));
    // When full, the last N + 1 inputs and steps move to the front. That is all that later samples
    // read behind the position.
    if (++position_ == static_cast<int>(inputs_.size())) {
        const std::size_t kept = std::size_t(order_) + 1;
        std::memmove(inputs_.data(), inputs_.data() + kWindow, kept * sizeof(int16_t));
        std::memmove(steps_.data(), steps_.data() + kWindow, kept * sizeof(int16_t));
        position_ = order_ + 1;
    }
    return input;
}

void TNNFilterDecoder::DecompressBlock(int32_t* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) values[i] = DecompressOne(values[i]);
}

}  // namespace ape
