#include "NNFilter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define APE_HAVE_X86 1
#endif

namespace ape {
namespace {

int32_t WrapToInt32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

int16_t Saturate16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, -32768, 32767));
}

[[maybe_unused]] int32_t DotScalar(const int16_t* a, const int16_t* b, int count) {
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i) sum += static_cast<uint32_t>(int32_t(a[i]) * int32_t(b[i]));
    return static_cast<int32_t>(sum);
}

[[maybe_unused]] void AdaptScalar(int16_t* c, const int16_t* d, int count, bool subtract) {
    for (int i = 0; i < count; ++i)
        c[i] = static_cast<int16_t>(subtract ? c[i] - d[i] : c[i] + d[i]);
}

#ifdef APE_HAVE_X86
// pmaddwd sums pairs of int16 products into int32 lanes; its only overflow
// (two products of -32768 squared) wraps, as the format's modulo-2^32 sum wants.
inline int32_t DotSse2(const int16_t* a, const int16_t* b, int count) {
    __m128i sum0 = _mm_setzero_si128(), sum1 = _mm_setzero_si128();
    for (int i = 0; i < count; i += 16) {
        const auto* pa = reinterpret_cast<const __m128i*>(a + i);
        const auto* pb = reinterpret_cast<const __m128i*>(b + i);
        sum0 = _mm_add_epi32(sum0, _mm_madd_epi16(_mm_loadu_si128(pa), _mm_loadu_si128(pb)));
        sum1 = _mm_add_epi32(sum1, _mm_madd_epi16(_mm_loadu_si128(pa + 1), _mm_loadu_si128(pb + 1)));
    }
    __m128i sum = _mm_add_epi32(sum0, sum1);
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sum);
}

inline void AdaptSse2(int16_t* c, const int16_t* d, int count, bool subtract) {
    for (int i = 0; i < count; i += 8) {
        auto* pc = reinterpret_cast<__m128i*>(c + i);
        const __m128i step = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i value = _mm_loadu_si128(pc);
        _mm_storeu_si128(pc, subtract ? _mm_sub_epi16(value, step) : _mm_add_epi16(value, step));
    }
}

__attribute__((target("avx2"))) int32_t DotAvx2(const int16_t* a, const int16_t* b, int count) {
    __m256i sum = _mm256_setzero_si256();
    for (int i = 0; i < count; i += 16) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(va, vb));
    }
    __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(half);
}

__attribute__((target("avx2"))) void AdaptAvx2(int16_t* c, const int16_t* d, int count,
                                               bool subtract) {
    for (int i = 0; i < count; i += 16) {
        auto* pc = reinterpret_cast<__m256i*>(c + i);
        const __m256i step = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i value = _mm256_loadu_si256(pc);
        _mm256_storeu_si256(pc, subtract ? _mm256_sub_epi16(value, step)
                                         : _mm256_add_epi16(value, step));
    }
}

const bool kUseAvx2 = __builtin_cpu_supports("avx2");
#endif

// Short filters gain more from inlining than from wide vectors.
constexpr int kInlineOrder = 32;

inline int32_t DotInline(const int16_t* a, const int16_t* b, int count) {
#ifdef APE_HAVE_X86
    return DotSse2(a, b, count);
#else
    return DotScalar(a, b, count);
#endif
}

inline void AdaptInline(int16_t* c, const int16_t* d, int count, bool subtract) {
#ifdef APE_HAVE_X86
    AdaptSse2(c, d, count, subtract);
#else
    AdaptScalar(c, d, count, subtract);
#endif
}

}  // namespace

int32_t NNDotProduct(const int16_t* a, const int16_t* b, int count) {
#ifdef APE_HAVE_X86
    return kUseAvx2 ? DotAvx2(a, b, count) : DotSse2(a, b, count);
#else
    return DotScalar(a, b, count);
#endif
}

void NNAdapt(int16_t* coefficients, const int16_t* steps, int count, bool subtract) {
#ifdef APE_HAVE_X86
    if (kUseAvx2)
        AdaptAvx2(coefficients, steps, count, subtract);
    else
        AdaptSse2(coefficients, steps, count, subtract);
#else
    AdaptScalar(coefficients, steps, count, subtract);
#endif
}

TNNFilter::TNNFilter(int order, int shift)
    : order_(order),
      shift_(shift),
      coefficients_(order),
      inputs_(order + kWindow),
      steps_(order + kWindow) {
    if (order <= 0 || order % 16 != 0) throw std::invalid_argument("NN filter order");
    Reset();
}

void TNNFilter::Reset() {
    std::fill(coefficients_.begin(), coefficients_.end(), 0);
    std::fill(inputs_.begin(), inputs_.end(), 0);
    std::fill(steps_.begin(), steps_.end(), 0);
    position_ = order_;
    average_ = 0;
}

inline int32_t TNNFilter::CompressOne(int32_t input) {
    const int16_t* recentInputs = inputs_.data() + position_ - order_;
    int16_t* recentSteps = steps_.data() + position_ - order_;

    const int32_t dot = order_ <= kInlineOrder ? DotInline(coefficients_.data(), recentInputs, order_)
                                               : NNDotProduct(coefficients_.data(), recentInputs, order_);
    // The rounding addition is made in 64 bits, so it never wraps.
    const int64_t prediction = (int64_t(dot) + (int64_t(1) << (shift_ - 1))) >> shift_;
    const int32_t output = WrapToInt32(int64_t(input) - prediction);

    if (output != 0) {
        if (order_ <= kInlineOrder)
            AdaptInline(coefficients_.data(), recentSteps, order_, output > 0);
        else
            NNAdapt(coefficients_.data(), recentSteps, order_, output > 0);
    }

    // The new step comes from the input and the average before its update.
    const int64_t magnitude = input < 0 ? -int64_t(input) : int64_t(input);
    int16_t step = 0;
    if (magnitude > 3 * int64_t(average_))
        step = 32;
    else if (magnitude > (4 * int64_t(average_)) / 3)
        step = 16;
    else if (magnitude > 0)
        step = 8;
    if (input > 0) step = static_cast<int16_t>(-step);
    average_ = static_cast<int32_t>(average_ + (magnitude - average_) / 16);

    // Steps decay with age: halved at ages 2, 3 and 9 of their life.
    steps_[position_] = step;
    steps_[position_ - 1] >>= 1;
    steps_[position_ - 2] >>= 1;
    steps_[position_ - 8] >>= 1;
    inputs_[position_] = Saturate16(input);

    if (++position_ == order_ + kWindow) {
        std::memmove(inputs_.data(), inputs_.data() + kWindow, order_ * sizeof(int16_t));
        std::memmove(steps_.data(), steps_.data() + kWindow, order_ * sizeof(int16_t));
        position_ = order_;
    }
    return output;
}

int32_t TNNFilter::Compress(int32_t input) { return CompressOne(input); }

void TNNFilter::CompressBlock(int32_t* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) values[i] = CompressOne(values[i]);
}

}  // namespace ape
