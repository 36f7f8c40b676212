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

template <int kDirection>
[[maybe_unused]] int32_t FusedScalar(int16_t* c, const int16_t* d, const int16_t* h, int count) {
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        if constexpr (kDirection != 0) c[i] = static_cast<int16_t>(c[i] + kDirection * d[i]);
        sum += static_cast<uint32_t>(int32_t(c[i]) * int32_t(h[i]));
    }
    return static_cast<int32_t>(sum);
}

#ifdef APE_HAVE_X86
// pmaddwd sums pairs of int16 products into int32 lanes; its only overflow
// (two products of -32768 squared) wraps, as the format's modulo-2^32 sum
// wants. paddw/psubw wrap at 16 bits, as the coefficients do.
template <int kDirection>
inline __m128i AdaptSse2(__m128i c, const int16_t* d) {
    const __m128i step = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    if constexpr (kDirection > 0) return _mm_add_epi16(c, step);
    if constexpr (kDirection < 0) return _mm_sub_epi16(c, step);
    return c;
}

template <int kDirection>
inline int32_t FusedSse2(int16_t* c, const int16_t* d, const int16_t* h, int count) {
    __m128i sum0 = _mm_setzero_si128(), sum1 = _mm_setzero_si128();
    for (int i = 0; i < count; i += 16) {
        auto* pc = reinterpret_cast<__m128i*>(c + i);
        const auto* ph = reinterpret_cast<const __m128i*>(h + i);
        __m128i c0 = _mm_loadu_si128(pc), c1 = _mm_loadu_si128(pc + 1);
        if constexpr (kDirection != 0) {
            c0 = AdaptSse2<kDirection>(c0, d + i);
            c1 = AdaptSse2<kDirection>(c1, d + i + 8);
            _mm_storeu_si128(pc, c0);
            _mm_storeu_si128(pc + 1, c1);
        }
        sum0 = _mm_add_epi32(sum0, _mm_madd_epi16(c0, _mm_loadu_si128(ph)));
        sum1 = _mm_add_epi32(sum1, _mm_madd_epi16(c1, _mm_loadu_si128(ph + 1)));
    }
    __m128i sum = _mm_add_epi32(sum0, sum1);
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sum);
}

template <int kDirection>
__attribute__((target("avx2"))) int32_t FusedAvx2(int16_t* c, const int16_t* d, const int16_t* h,
                                                   int count) {
    __m256i sum = _mm256_setzero_si256();
    for (int i = 0; i < count; i += 16) {
        auto* pc = reinterpret_cast<__m256i*>(c + i);
        __m256i coefficients = _mm256_loadu_si256(pc);
        if constexpr (kDirection != 0) {
            const __m256i step = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
            coefficients = kDirection > 0 ? _mm256_add_epi16(coefficients, step)
                                          : _mm256_sub_epi16(coefficients, step);
            _mm256_storeu_si256(pc, coefficients);
        }
        const __m256i history = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(coefficients, history));
    }
    __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(half);
}

const bool kUseAvx2 = __builtin_cpu_supports("avx2");
#endif

// Short filters gain more from inlining than from wide vectors.
constexpr int kInlineOrder = 32;

template <int kDirection>
inline int32_t Fused(int16_t* c, const int16_t* d, const int16_t* h, int count) {
#ifdef APE_HAVE_X86
    if (count > kInlineOrder && kUseAvx2) return FusedAvx2<kDirection>(c, d, h, count);
    return FusedSse2<kDirection>(c, d, h, count);
#else
    return FusedScalar<kDirection>(c, d, h, count);
#endif
}

}  // namespace

int32_t NNAdaptAndDot(int16_t* c, const int16_t* d, const int16_t* h, int count, int direction) {
    if (direction > 0) return Fused<1>(c, d, h, count);
    if (direction < 0) return Fused<-1>(c, d, h, count);
    return Fused<0>(c, d, h, count);
}

TNNFilter::TNNFilter(int order, int shift)
    : order_(order),
      shift_(shift),
      coefficients_(order),
      inputs_(order + 1 + kWindow),
      steps_(order + 1 + kWindow) {
    if (order <= 0 || order % 16 != 0) throw std::invalid_argument("NN filter order");
    Reset();
}

void TNNFilter::Reset() {
    std::fill(coefficients_.begin(), coefficients_.end(), 0);
    std::fill(inputs_.begin(), inputs_.end(), 0);
    std::fill(steps_.begin(), steps_.end(), 0);
    position_ = order_ + 1;
    average_ = 0;
    pendingDirection_ = 0;
}

// The previous sample's adaptation, then this sample's dot product.
inline int32_t TNNFilter::AdaptAndDot() {
    int16_t* c = coefficients_.data();
    const int16_t* d = steps_.data() + position_ - 1 - order_;
    const int16_t* h = inputs_.data() + position_ - order_;
    if (pendingDirection_ > 0) return Fused<1>(c, d, h, order_);
    if (pendingDirection_ < 0) return Fused<-1>(c, d, h, order_);
    return Fused<0>(c, d, h, order_);
}

inline int32_t TNNFilter::CompressOne(int32_t input) {
    const int32_t dot = AdaptAndDot();
    // The previous sample's steps decay now that its adaptation is made:
    // halved at ages 2, 3 and 9 of their life.
    steps_[position_ - 2] >>= 1;
    steps_[position_ - 3] >>= 1;
    steps_[position_ - 9] >>= 1;

    // The rounding addition is made in 64 bits, so it never wraps.
    const int64_t prediction = (int64_t(dot) + (int64_t(1) << (shift_ - 1))) >> shift_;
    const int32_t output = WrapToInt32(int64_t(input) - prediction);
    // A positive residual moves the coefficients against the steps.
    pendingDirection_ = (output < 0) - (output > 0);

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

    steps_[position_] = step;
    inputs_[position_] = Saturate16(input);
    if (++position_ == static_cast<int>(inputs_.size())) {
        // Keep what the next samples look back on: N inputs, N + 1 steps.
        const std::size_t kept = std::size_t(order_) + 1;
        std::memmove(inputs_.data(), inputs_.data() + kWindow, kept * sizeof(int16_t));
        std::memmove(steps_.data(), steps_.data() + kWindow, kept * sizeof(int16_t));
        position_ = order_ + 1;
    }
    return output;
}

int32_t TNNFilter::Compress(int32_t input) { return CompressOne(input); }

void TNNFilter::CompressBlock(int32_t* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) values[i] = CompressOne(values[i]);
}

}  // namespace ape
