#include "NNFilter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "RangeCoder.h"

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace ape {
namespace {

int32_t WrapToInt32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

int16_t Saturate16(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, -32768, 32767)); }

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

// Stores the step of a new input as born and in its final form; returns
// the average after the input.
int32_t PutStep(int32_t input, int32_t average, int16_t* step, int16_t* finalStep) {
    // The new step comes from the input and the average before its update.
    *step = StepOf(input, average);
    *finalStep = static_cast<int16_t>(*step >> 3);
    return NextAverage(input, average);
}

// How many samples ahead the vector loops work out the steps: far enough
// that a step is in memory for good before a wide load reads it.
constexpr int kStepLead = 16;

// A sink for the filter without one.
struct TNoSink {
    void operator()(int32_t) const {}
};

// A step as it is used at `age` samples after its birth (the newest is age 1).
int16_t StepAtAge(int16_t step, int age) {
    const int halvings = age >= 9 ? 3 : age >= 3 ? 2 : age - 1;
    return static_cast<int16_t>(step >> halvings);
}

// The residual of `input` given the wrapping dot product of the adapted coefficients.
int32_t Residual(int32_t input, int32_t dot, int shift) {
    // The rounding addition is made in 64 bits, so it never wraps.
    const int64_t prediction = (int64_t(dot) + (int64_t(1) << (shift - 1))) >> shift;
    return WrapToInt32(int64_t(input) - prediction);
}

// A positive residual moves the coefficients against the steps.
int16_t DirectionOf(int32_t residual) { return static_cast<int16_t>((residual < 0) - (residual > 0)); }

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

int32_t SweepSse2(int16_t* c, const int16_t* d, const int16_t* h, int count, int16_t direction) {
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

// The same sweep 16 lanes at a time; vpsignw applies the direction.
__attribute__((target("avx2"))) inline __m256i SumAvx2(__m256i sum, __m256i coefficients, __m256i history) {
    return _mm256_add_epi32(sum, _mm256_madd_epi16(coefficients, history));
}

__attribute__((target("avx2"))) inline int32_t HorizontalSumAvx2(__m256i sum) {
    return HorizontalSum(_mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)));
}

__attribute__((target("avx2"))) int32_t SweepAvx2(int16_t* c, const int16_t* d, const int16_t* h, int count,
                                                  int16_t direction) {
    const __m256i factor = _mm256_set1_epi16(direction);
    __m256i sum = _mm256_setzero_si256();
    for (int i = 0; i < count; i += 16) {
        auto* pc = reinterpret_cast<__m256i*>(c + i);
        const __m256i steps = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i coefficients = _mm256_add_epi16(_mm256_loadu_si256(pc), _mm256_sign_epi16(steps, factor));
        _mm256_storeu_si256(pc, coefficients);
        sum = SumAvx2(sum, coefficients, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i)));
    }
    return HorizontalSumAvx2(sum);
}

// The steps of the newest 16 coefficients, whose ages are 16 down to 1:
// lanes 0-7 in their final form, 8-13 quartered, 14 halved, 15 as born.
// `steps` and `finalSteps` point at the same positions of both windows.
__attribute__((target("avx2"))) inline __m256i NewestSteps(const int16_t* steps, const int16_t* finalSteps) {
    const __m256i born = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps));
    __m256i young = _mm256_srai_epi16(born, 2);
    young = _mm256_blend_epi16(young, _mm256_srai_epi16(born, 1), 0x40);
    young = _mm256_blend_epi16(young, born, 0x80);
    return _mm256_blend_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(finalSteps)), young, 0xF0);
}

const bool kUseAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

int32_t NNAdaptAndDot(int16_t* c, const int16_t* d, const int16_t* h, int count, int direction) {
    const auto factor = static_cast<int16_t>(direction);
#ifdef __SSE2__
    if (kUseAvx2) return SweepAvx2(c, d, h, count, factor);
    return SweepSse2(c, d, h, count, factor);
#else
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        c[i] = static_cast<int16_t>(c[i] + factor * d[i]);
        sum += static_cast<uint32_t>(int32_t(c[i]) * int32_t(h[i]));
    }
    return static_cast<int32_t>(sum);
#endif
}

TNNFilter::TNNFilter(int order, int shift)
    : order_(order),
      shift_(shift),
      coefficients_(std::max(order, 0)),
      inputs_(std::max(order, 0) + 2 + kWindow),
      steps_(inputs_.size()),
      finalSteps_(inputs_.size()) {
    if (order <= 0 || order % 16 != 0) throw std::invalid_argument("NN filter order");
    Reset();
}

void TNNFilter::Reset() {
    std::fill(coefficients_.begin(), coefficients_.end(), 0);
    std::fill(inputs_.begin(), inputs_.end(), 0);
    std::fill(steps_.begin(), steps_.end(), 0);
    std::fill(finalSteps_.begin(), finalSteps_.end(), 0);
    position_ = History();
    pendingDirection_ = 0;
    average_ = 0;
}

int32_t TNNFilter::Compress(int32_t input) {
    CompressBlock(&input, 1);
    return input;
}

void TNNFilter::CompressBlock(int32_t* values, std::size_t count) { CompressBlock(values, count, TNoSink{}); }

template <class TSink>
TSink TNNFilter::CompressBlock(int32_t* values, std::size_t count, TSink sink) {
    while (count > 0) {
        const int run = static_cast<int>(std::min<std::size_t>(count, inputs_.size() - position_));
        sink = Run(values, run, sink);
        if (position_ == static_cast<int>(inputs_.size())) {
            // Keep what the next samples look back on.
            const std::size_t kept = History();
            const std::size_t from = inputs_.size() - kept;
            for (auto* window : {&inputs_, &steps_, &finalSteps_})
                std::memmove(window->data(), window->data() + from, kept * sizeof(int16_t));
            position_ = History();
        }
        values += run;
        count -= std::size_t(run);
    }
    return sink;
}

void TNNFilter::PrepareWindows(const int32_t* values, int count, int stepCount) {
    int16_t* inputs = inputs_.data() + position_;
    for (int i = 0; i < count; ++i) inputs[i] = Saturate16(values[i]);
    int32_t average = average_;
    for (int i = 0; i < stepCount; ++i)
        average = PutStep(values[i], average, steps_.data() + position_ + i, finalSteps_.data() + position_ + i);
    average_ = average;
}

int32_t TNNFilter::StepAhead(const int32_t* values, int i, int count, int position, int32_t average) {
    if (i + kStepLead >= count) return average;
    return PutStep(values[i + kStepLead], average, steps_.data() + position + kStepLead,
                   finalSteps_.data() + position + kStepLead);
}

// Sample by sample: the previous sample's adaptation, then the dot product.
// Coefficient j at sample position p pairs with the input at p - N + j and
// adapts by the step of the input before it, of age N - j.
void TNNFilter::RunPlain(int32_t* values, int count) {
    const int older = order_ - 16;
    int16_t* c = coefficients_.data();
    int16_t direction = pendingDirection_;
    for (int i = 0; i < count; ++i, ++position_) {
        const int16_t* history = inputs_.data() + position_ - order_;
        const int16_t* steps = steps_.data() + position_ - 1 - order_;
        uint32_t dot = static_cast<uint32_t>(NNAdaptAndDot(c, finalSteps_.data() + position_ - 1 - order_, history,
                                                           older, direction));
        for (int j = older; j < order_; ++j) {
            c[j] = static_cast<int16_t>(c[j] + direction * StepAtAge(steps[j], order_ - j));
            dot += static_cast<uint32_t>(int32_t(c[j]) * int32_t(history[j]));
        }
        values[i] = Residual(values[i], static_cast<int32_t>(dot), shift_);
        direction = DirectionOf(values[i]);
    }
    pendingDirection_ = direction;
}

#ifdef __SSE2__
// RunPlain with the newest 16 coefficients in a register.
__attribute__((target("avx2"))) void TNNFilter::RunPlainAvx2(int32_t* values, int count) {
    const int older = order_ - 16;
    int16_t* c = coefficients_.data();
    __m256i newest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + older));
    int16_t direction = pendingDirection_;
    int32_t average = average_;
    for (int i = 0; i < count; ++i, ++position_) {
        average = StepAhead(values, i, count, position_, average);
        const int16_t* history = inputs_.data() + position_ - order_;
        const int16_t* finalSteps = finalSteps_.data() + position_ - 1 - order_;
        const int32_t olderDot = SweepAvx2(c, finalSteps, history, older, direction);
        const __m256i steps = NewestSteps(steps_.data() + position_ - 1 - order_ + older, finalSteps + older);
        newest = _mm256_add_epi16(newest, _mm256_sign_epi16(steps, _mm256_set1_epi16(direction)));
        const __m256i products =
            _mm256_madd_epi16(newest, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(history + older)));
        const uint32_t dot = uint32_t(olderDot) + uint32_t(HorizontalSumAvx2(products));
        values[i] = Residual(values[i], static_cast<int32_t>(dot), shift_);
        direction = DirectionOf(values[i]);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(c + older), newest);
    pendingDirection_ = direction;
    average_ = average;
}

// The dot products of a small filter, one sample ahead of its adaptation.
//
// A sample's dot product would wait for the previous residual's sign, which
// waits for the previous dot product: a chain as long as the whole sweep.
// Instead each sample computes the three dot products that the three
// possible directions (-1, 0, +1) would give, and the previous residual's
// sign only picks one. The coefficients themselves take that adaptation a
// sample later, when nothing waits for them. The coefficients are computed
// as the plain loop computes them (wrapping at 16 bits), so the results are
// the same.
template <int kChunks, class TSink>
__attribute__((target("avx2"), flatten)) TSink TNNFilter::RunAhead(int32_t* values, int count, TSink sink) {
    constexpr int kOrder = 16 * kChunks;
    constexpr int kLast = kChunks - 1;
    int16_t* c = coefficients_.data();
    __m256i coefficients[kChunks];
    for (int k = 0; k < kChunks; ++k)
        coefficients[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 16 * k));
    // The adaptation owed: its direction and the newest steps it uses.
    int16_t owed = 0;
    __m256i owedNewest = _mm256_setzero_si256();
    // The previous residual, or one whose sign gives the pending direction.
    int32_t previous = -pendingDirection_;
    const int shift = shift_;
    const int64_t rounding = int64_t(1) << (shift - 1);
    int position = position_;
    int32_t average = average_;
    for (int i = 0; i < count; ++i, ++position) {
        average = StepAhead(values, i, count, position, average);
        const int16_t* history = inputs_.data() + position - kOrder;
        const int16_t* steps = steps_.data() + position - 1 - kOrder;
        const int16_t* finalSteps = finalSteps_.data() + position - 1 - kOrder;
        const __m256i owedFactor = _mm256_set1_epi16(owed);
        __m256i minus = _mm256_setzero_si256(), zero = _mm256_setzero_si256(), plus = _mm256_setzero_si256();
        __m256i newest = owedNewest;
#pragma GCC unroll 4
        for (int k = 0; k < kChunks; ++k) {
            const __m256i owedSteps =
                k < kLast ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(finalSteps - 1 + 16 * k)) : owedNewest;
            coefficients[k] = _mm256_add_epi16(coefficients[k], _mm256_sign_epi16(owedSteps, owedFactor));
            const __m256i stepsNow =
                k < kLast ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(finalSteps + 16 * k))
                          : NewestSteps(steps + 16 * k, finalSteps + 16 * k);
            if (k == kLast) newest = stepsNow;
            const __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(history + 16 * k));
            minus = SumAvx2(minus, _mm256_sub_epi16(coefficients[k], stepsNow), h);
            zero = SumAvx2(zero, coefficients[k], h);
            plus = SumAvx2(plus, _mm256_add_epi16(coefficients[k], stepsNow), h);
        }
        // [minus, zero, plus, plus] summed over all lanes.
        const __m256i pairs = _mm256_hadd_epi32(_mm256_hadd_epi32(minus, zero), _mm256_hadd_epi32(plus, plus));
        const __m128i sums = _mm_add_epi32(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
        const uint32_t dotZero = _mm_extract_epi32(sums, 1);
        const uint32_t toMinus = uint32_t(_mm_cvtsi128_si32(sums)) - dotZero;
        const uint32_t toPlus = uint32_t(_mm_extract_epi32(sums, 2)) - dotZero;
        // The pick by the previous residual's sign, with masks: a branch on it
        // would be mispredicted about every other sample.
        const uint32_t dot = dotZero + (toPlus & uint32_t(previous >> 31)) + (toMinus & -uint32_t(previous > 0));
        const int32_t residual =
            WrapToInt32(int64_t(values[i]) - ((int64_t(static_cast<int32_t>(dot)) + rounding) >> shift));
        values[i] = residual;
        sink(residual);
        owed = DirectionOf(previous);
        owedNewest = newest;
        previous = residual;
    }
    // Pay the last adaptation owed, so that only the pending direction remains.
    const __m256i owedFactor = _mm256_set1_epi16(owed);
    const int16_t* finalSteps = finalSteps_.data() + position - 1 - kOrder;
    for (int k = 0; k < kChunks; ++k) {
        const __m256i owedSteps =
            k < kLast ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(finalSteps - 1 + 16 * k)) : owedNewest;
        coefficients[k] = _mm256_add_epi16(coefficients[k], _mm256_sign_epi16(owedSteps, owedFactor));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(c + 16 * k), coefficients[k]);
    }
    position_ = position;
    pendingDirection_ = DirectionOf(previous);
    average_ = average;
    return sink;
}
#endif

template <class TSink>
TSink TNNFilter::Run(int32_t* values, int count, TSink sink) {
#ifdef __SSE2__
    if (kUseAvx2) {
        PrepareWindows(values, count, std::min(count, kStepLead));
        switch (order_) {
            case 16: return RunAhead<1>(values, count, sink);
            case 32: return RunAhead<2>(values, count, sink);
            case 64: return RunAhead<4>(values, count, sink);
            default: RunPlainAvx2(values, count); break;
        }
    } else
#endif
    {
        PrepareWindows(values, count, count);
        RunPlain(values, count);
    }
    for (int i = 0; i < count; ++i) sink(values[i]);
    return sink;
}

template TResidualPairCoder TNNFilter::CompressBlock(int32_t*, std::size_t, TResidualPairCoder);

}  // namespace ape
