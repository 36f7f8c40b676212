#include "NNFilter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace ape {
namespace {

int32_t WrapToInt32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

int16_t Saturate16(int32_t value) {
#ifdef __SSE2__
    // packssdw saturates without the branches a compiler may make of a clamp.
    return static_cast<int16_t>(_mm_cvtsi128_si32(_mm_packs_epi32(_mm_cvtsi32_si128(value), _mm_setzero_si128())));
#else
    return static_cast<int16_t>(std::clamp<int32_t>(value, -32768, 32767));
#endif
}

// The adaptation step of a new input, from its magnitude against the running
// average before the update: 32, 16, 8 or 0, negated for a positive input.
// The average is never negative, so the three tests nest and the step is
// their weighted sum, without the branches a chain of ifs costs.
int16_t StepOf(int32_t input, int32_t average) {
    const int64_t magnitude = input < 0 ? -int64_t(input) : int64_t(input);
    const int step = 8 * (magnitude > 0) + 8 * (magnitude > (4 * int64_t(average)) / 3) +
                     16 * (magnitude > 3 * int64_t(average));
    const int negate = -int(input > 0);  // all ones for a positive input
    return static_cast<int16_t>((step ^ negate) - negate);
}

int32_t NextAverage(int32_t input, int32_t average) {
    const int64_t magnitude = input < 0 ? -int64_t(input) : int64_t(input);
    return static_cast<int32_t>(average + (magnitude - average) / 16);
}

#ifdef __SSE2__
// pmaddwd sums pairs of int16 products into int32 lanes; its only overflow
// (two products of -32768 squared) wraps, as the format's modulo-2^32 sum
// wants. paddw wraps at 16 bits, as the coefficients do. A step times the
// direction (-1, 0 or +1) is a pmullw, so no sample branches on it.
int32_t HorizontalSum(__m128i sum) {
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sum);
}

struct TSweepSse2 {
int32_t operator()(int16_t* c, const int16_t* d, const int16_t* h, int count, int16_t direction) const {
    const __m128i factor = _mm_set1_epi16(direction);
    __m128i sum0 = _mm_setzero_si128(), sum1 = _mm_setzero_si128();
    for (int i = 0; i < count; i += 16) {
        auto* pc = reinterpret_cast<__m128i*>(c + i);
        const auto* pd = reinterpret_cast<const __m128i*>(d + i);
        const auto* ph = reinterpret_cast<const __m128i*>(h + i);
        const __m128i c0 = _mm_add_epi16(_mm_loadu_si128(pc), _mm_mullo_epi16(_mm_loadu_si128(pd), factor));
        const __m128i c1 =
            _mm_add_epi16(_mm_loadu_si128(pc + 1), _mm_mullo_epi16(_mm_loadu_si128(pd + 1), factor));
        _mm_storeu_si128(pc, c0);
        _mm_storeu_si128(pc + 1, c1);
        sum0 = _mm_add_epi32(sum0, _mm_madd_epi16(c0, _mm_loadu_si128(ph)));
        sum1 = _mm_add_epi32(sum1, _mm_madd_epi16(c1, _mm_loadu_si128(ph + 1)));
    }
    return HorizontalSum(_mm_add_epi32(sum0, sum1));
}
};

// The same sweep 16 lanes at a time; vpsignw applies the direction.
struct TSweepAvx2 {
__attribute__((target("avx2"))) int32_t operator()(int16_t* c, const int16_t* d, const int16_t* h,
                                                   int count, int16_t direction) const {
    const __m256i factor = _mm256_set1_epi16(direction);
    __m256i sum = _mm256_setzero_si256();
    for (int i = 0; i < count; i += 16) {
        auto* pc = reinterpret_cast<__m256i*>(c + i);
        const __m256i steps = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i coefficients = _mm256_add_epi16(_mm256_loadu_si256(pc), _mm256_sign_epi16(steps, factor));
        _mm256_storeu_si256(pc, coefficients);
        const __m256i history = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(coefficients, history));
    }
    return HorizontalSum(_mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)));
}
};

const bool kUseAvx2 = __builtin_cpu_supports("avx2");

// Sixteen int16 lanes, oldest first, in two registers.
class TRecent {
public:
    explicit TRecent(const std::array<int16_t, 16>& lanes)
        : low_(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.data()))),
          high_(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.data() + 8))) {}
    void StoreTo(std::array<int16_t, 16>& lanes) const {
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.data()), low_);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.data() + 8), high_);
    }
    // Drops the oldest lane and appends `newest`.
    void Push(int16_t newest) {
        low_ = _mm_or_si128(_mm_srli_si128(low_, 2), _mm_slli_si128(high_, 14));
        high_ = _mm_insert_epi16(_mm_srli_si128(high_, 2), newest, 7);
    }
    // Adds `direction` times `steps`.
    void Adapt(const TRecent& steps, int16_t direction) {
        const __m128i factor = _mm_set1_epi16(direction);
        low_ = _mm_add_epi16(low_, _mm_mullo_epi16(steps.low_, factor));
        high_ = _mm_add_epi16(high_, _mm_mullo_epi16(steps.high_, factor));
    }
    int32_t Dot(const TRecent& other) const {
        return HorizontalSum(_mm_add_epi32(_mm_madd_epi16(low_, other.low_), _mm_madd_epi16(high_, other.high_)));
    }
    // Halves the steps that have just reached ages 2, 3 and 9 (the newest has age 1).
    void DecayAges2And3And9() {
        const __m128i lowLanes = _mm_setr_epi16(0, 0, 0, 0, 0, 0, 0, -1);
        const __m128i highLanes = _mm_setr_epi16(0, 0, 0, 0, 0, -1, -1, 0);
        low_ = _mm_xor_si128(low_, _mm_and_si128(_mm_xor_si128(low_, _mm_srai_epi16(low_, 1)), lowLanes));
        high_ = _mm_xor_si128(high_, _mm_and_si128(_mm_xor_si128(high_, _mm_srai_epi16(high_, 1)), highLanes));
    }

private:
    __m128i low_, high_;
};

#else  // the same operations, one lane at a time

struct TSweepScalar {
    int32_t operator()(int16_t* c, const int16_t* d, const int16_t* h, int count, int16_t direction) const {
        uint32_t sum = 0;
        for (int i = 0; i < count; ++i) {
            c[i] = static_cast<int16_t>(c[i] + direction * d[i]);
            sum += static_cast<uint32_t>(int32_t(c[i]) * int32_t(h[i]));
        }
        return static_cast<int32_t>(sum);
    }
};

class TRecent {
public:
    explicit TRecent(const std::array<int16_t, 16>& lanes) : lanes_(lanes) {}
    void StoreTo(std::array<int16_t, 16>& lanes) const { lanes = lanes_; }
    void Push(int16_t newest) {
        std::copy(lanes_.begin() + 1, lanes_.end(), lanes_.begin());
        lanes_.back() = newest;
    }
    void Adapt(const TRecent& steps, int16_t direction) {
        for (int i = 0; i < 16; ++i) lanes_[i] = static_cast<int16_t>(lanes_[i] + direction * steps.lanes_[i]);
    }
    int32_t Dot(const TRecent& other) const {
        uint32_t sum = 0;
        for (int i = 0; i < 16; ++i) sum += static_cast<uint32_t>(int32_t(lanes_[i]) * int32_t(other.lanes_[i]));
        return static_cast<int32_t>(sum);
    }
    void DecayAges2And3And9() {
        for (int age : {2, 3, 9}) lanes_[16 - age] = static_cast<int16_t>(lanes_[16 - age] >> 1);
    }

private:
    std::array<int16_t, 16> lanes_;
};
#endif

}  // namespace

int32_t NNAdaptAndDot(int16_t* c, const int16_t* d, const int16_t* h, int count, int direction) {
    const auto factor = static_cast<int16_t>(direction);
#ifdef __SSE2__
    if (kUseAvx2) return TSweepAvx2{}(c, d, h, count, factor);
    return TSweepSse2{}(c, d, h, count, factor);
#else
    return TSweepScalar{}(c, d, h, count, factor);
#endif
}

TNNFilter::TNNFilter(int order, int shift)
    : order_(order),
      shift_(shift),
      olderCoefficients_(std::max(order - kRecent, 0)),
      inputs_(order + 1 + kWindow),
      steps_(order + 1 + kWindow) {
    if (order <= 0 || order % 16 != 0) throw std::invalid_argument("NN filter order");
    Reset();
}

void TNNFilter::Reset() {
    std::fill(olderCoefficients_.begin(), olderCoefficients_.end(), 0);
    std::fill(inputs_.begin(), inputs_.end(), 0);
    std::fill(steps_.begin(), steps_.end(), 0);
    recentCoefficients_.fill(0);
    recentInputs_.fill(0);
    recentSteps_.fill(0);
    position_ = order_ + 1;
    pendingStep_ = 0;
    pendingDirection_ = 0;
    average_ = 0;
}

int32_t TNNFilter::Compress(int32_t input) {
    CompressBlock(&input, 1);
    return input;
}

void TNNFilter::CompressBlock(int32_t* values, std::size_t count) {
#ifdef __SSE2__
    if (kUseAvx2)
        RunAvx2(values, count);
    else
        Run<TSweepSse2>(values, count);
#else
    Run<TSweepScalar>(values, count);
#endif
}

#ifdef __SSE2__
// The whole loop is compiled for AVX2 so that the wide sweep is inlined into it.
__attribute__((target("avx2"), flatten)) void TNNFilter::RunAvx2(int32_t* values, std::size_t count) {
    Run<TSweepAvx2>(values, count);
}
#endif

template <class TSweep>
void TNNFilter::Run(int32_t* values, std::size_t count) {
    const TSweep sweep;
    TRecent coefficients(recentCoefficients_), inputs(recentInputs_), steps(recentSteps_);
    const int olderCount = order_ - kRecent;
    int16_t direction = pendingDirection_, pendingStep = pendingStep_;
    int32_t average = average_;
    int position = position_;
    for (std::size_t i = 0; i < count; ++i) {
        // The previous sample's adaptation, then this sample's dot product.
        uint32_t dot = 0;
        if (olderCount > 0)
            dot = static_cast<uint32_t>(sweep(olderCoefficients_.data(), steps_.data() + position - 1 - order_,
                                               inputs_.data() + position - order_, olderCount, direction));
        coefficients.Adapt(steps, direction);
        dot += static_cast<uint32_t>(coefficients.Dot(inputs));

        const int32_t input = values[i];
        // The rounding addition is made in 64 bits, so it never wraps.
        const int64_t prediction = (int64_t(static_cast<int32_t>(dot)) + (int64_t(1) << (shift_ - 1))) >> shift_;
        const int32_t output = WrapToInt32(int64_t(input) - prediction);
        values[i] = output;
        // A positive residual moves the coefficients against the steps.
        direction = static_cast<int16_t>((output < 0) - (output > 0));

        // The new step comes from the input and the average before its update.
        const int16_t step = StepOf(input, average);
        average = NextAverage(input, average);
        const int16_t saturated = Saturate16(input);
        inputs_[position] = saturated;
        // Read from memory only after age 16: halved three times by then.
        steps_[position] = static_cast<int16_t>(step >> 3);
        inputs.Push(saturated);
        steps.Push(pendingStep);  // the previous sample's step, now of age 1
        steps.DecayAges2And3And9();
        pendingStep = step;

        if (++position == static_cast<int>(inputs_.size())) {
            // Keep what the next samples look back on: N inputs, N + 1 steps.
            const std::size_t kept = std::size_t(order_) + 1;
            std::memmove(inputs_.data(), inputs_.data() + kWindow, kept * sizeof(int16_t));
            std::memmove(steps_.data(), steps_.data() + kWindow, kept * sizeof(int16_t));
            position = order_ + 1;
        }
    }
    coefficients.StoreTo(recentCoefficients_);
    inputs.StoreTo(recentInputs_);
    steps.StoreTo(recentSteps_);
    pendingDirection_ = direction;
    pendingStep_ = pendingStep;
    average_ = average;
    position_ = position;
}

}  // namespace ape
