// Stage 2 of a stereo pair's predictor (TOffsetPredictor with cross input)
// in SSE4.1 vectors, for loops that run it sample by sample.
#pragma once

#include "Predictor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define APE_HAVE_X86 1
#endif

namespace ape {

#ifdef APE_HAVE_X86
inline const bool kOffsetVectorsUsable = __builtin_cpu_supports("sse4.1");

// A predictor with cross input held in three vectors of coefficients (the
// main four, the first four cross ones and the fifth) and two of history.
// Products and sums wrap at 32 bits, as the reference decoder computes them.
class TOffsetVectors {
public:
    __attribute__((target("sse4.1"))) explicit TOffsetVectors(const TOffsetPredictor& p)
        : mainCoefficients_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p.mainCoefficients_.data()))),
          crossCoefficients_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p.crossCoefficients_.data()))),
          fifthCoefficient_(_mm_cvtsi32_si128(p.crossCoefficients_[4])),
          mainHistory_(_mm_setr_epi32(p.lastMain_, p.mainDeltas_[0], p.mainDeltas_[1], p.mainDeltas_[2])),
          crossHistory_(_mm_setr_epi32(p.lastCross_, p.crossDeltas_[0], p.crossDeltas_[1], p.crossDeltas_[2])) {}

    __attribute__((target("sse4.1"))) void StoreTo(TOffsetPredictor& p) const {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p.mainCoefficients_.data()), mainCoefficients_);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p.crossCoefficients_.data()), crossCoefficients_);
        p.crossCoefficients_[4] = _mm_cvtsi128_si32(fifthCoefficient_);
        alignas(16) std::array<int32_t, 4> lanes{};
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.data()), mainHistory_);
        p.lastMain_ = lanes[0];
        p.mainDeltas_ = {lanes[1], lanes[2], lanes[3]};
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.data()), crossHistory_);
        p.lastCross_ = lanes[0];
        p.crossDeltas_ = {lanes[1], lanes[2], lanes[3]};
    }

    // The residual of `main` given this block's cross input; then adapts.
    __attribute__((target("sse4.1"))) int32_t Step(int32_t main, int32_t cross) {
        const __m128i fifth = _mm_srli_si128(crossHistory_, 12);  // B[n-3]-B[n-4]
        const __m128i crossNow = Advance(crossHistory_, cross);
        const __m128i crossProducts = _mm_add_epi32(_mm_mullo_epi32(crossNow, crossCoefficients_),
                                                    _mm_mullo_epi32(fifth, fifthCoefficient_));
        __m128i sums = _mm_hadd_epi32(_mm_mullo_epi32(mainHistory_, mainCoefficients_), crossProducts);
        sums = _mm_hadd_epi32(sums, sums);  // [main sum, cross sum, ...]
        // The cross sum counts half.
        sums = _mm_add_epi32(sums, _mm_srli_epi64(_mm_srai_epi32(sums, 1), 32));
        const __m128i residual =
            _mm_shuffle_epi32(_mm_sub_epi32(_mm_cvtsi32_si128(main), _mm_srai_epi32(sums, 10)), 0);

        mainCoefficients_ = Adapted(mainCoefficients_, mainHistory_, residual);
        crossCoefficients_ = Adapted(crossCoefficients_, crossNow, residual);
        fifthCoefficient_ = Adapted(fifthCoefficient_, fifth, residual);
        mainHistory_ = Advance(mainHistory_, main);
        crossHistory_ = crossNow;
        return _mm_cvtsi128_si32(residual);
    }

private:
    // The history after a new value: [v, v - h0, h1, h2] from [h0, h1, h2, h3],
    // that is the value, its difference to the last one, and the older
    // differences moved along by one.
    __attribute__((target("sse4.1"))) static __m128i Advance(__m128i history, int32_t value) {
        const __m128i older = _mm_slli_si128(history, 4);  // [0, h0, h1, h2]
        return _mm_blend_epi16(_mm_sub_epi32(_mm_set1_epi32(value), older), older, 0xF0);
    }
    // Each coefficient moves by the sign of its history value times the
    // sign of the residual.
    __attribute__((target("sse4.1"))) static __m128i Adapted(__m128i coefficients, __m128i history,
                                                             __m128i residual) {
        const __m128i signs = _mm_sign_epi32(_mm_set1_epi32(1), history);
        return _mm_add_epi32(coefficients, _mm_sign_epi32(signs, residual));
    }

    __m128i mainCoefficients_, crossCoefficients_, fifthCoefficient_;
    __m128i mainHistory_;   // [A[n-1], A[n-1]-A[n-2], A[n-2]-A[n-3], A[n-3]-A[n-4]]
    __m128i crossHistory_;  // the same for B
};
#else
inline constexpr bool kOffsetVectorsUsable = false;
#endif

}  // namespace ape
