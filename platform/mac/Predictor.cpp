/*
 * Runs the encoder's prediction pipeline for one sequence. Stage 1 is the first-order filter,
 * stage 2 the sign-sign offset predictor, and stage 3 the level's NN filters, each rewriting one
 * residuals buffer in place. TPredictor::CompressBlock runs the three stages over a block.
 * CompressPair interleaves two predictors' stage 2 and hands the second predictor's final
 * residuals to a sink. When the processor supports SSE4.1, the paired stage 2 uses the vector
 * form.
 */
#include "Predictor.h"

#include <algorithm>

#include "ApeFormat.h"
#include "OffsetVectors.h"
#include "RangeCoder.h"

namespace ape {
namespace {

int32_t Sign(int32_t value) { return (value > 0) - (value < 0); }

}  // namespace

#ifdef APE_HAVE_X86
namespace {

// Each predictor's state is loaded into vectors once, and both are stepped alternately. Every
// cross value is read, so both cross pointers must reach `count` values.
__attribute__((target("sse4.1"))) void CompressPairSse41(TOffsetPredictor& first, int32_t* firstValues,
                                                         const int32_t* firstCross, TOffsetPredictor& second,
                                                         int32_t* secondValues, const int32_t* secondCross,
                                                         std::size_t count) {
    TOffsetVectors a(first), b(second);
    for (std::size_t i = 0; i < count; ++i) {
        firstValues[i] = a.Step(firstValues[i], firstCross[i]);
        secondValues[i] = b.Step(secondValues[i], secondCross[i]);
    }
    // The state is written back so that later calls, scalar or vector, continue from it.
    a.StoreTo(first);
    b.StoreTo(second);
}

}  // namespace
#endif

// Assigning a default object restores kInitialMain and zeroes everything else.
void TOffsetPredictor::Reset() { *this = TOffsetPredictor{}; }

// The per-sample step, on locals. Products and sums wrap at 32 bits, as the
// reference decoder computes them (unsigned arithmetic makes the wrap defined).
template <bool kHasCross>
void TOffsetPredictor::Run(int32_t* values, const int32_t* cross, std::size_t count) {
    // The state is held in locals for the loop and written back at its end.
    int32_t a0 = mainCoefficients_[0], a1 = mainCoefficients_[1], a2 = mainCoefficients_[2],
            a3 = mainCoefficients_[3];
    int32_t b0 = crossCoefficients_[0], b1 = crossCoefficients_[1], b2 = crossCoefficients_[2],
            b3 = crossCoefficients_[3], b4 = crossCoefficients_[4];
    int32_t last = lastMain_, d1 = mainDeltas_[0], d2 = mainDeltas_[1], d3 = mainDeltas_[2];
    int32_t lastCross = lastCross_, e1 = crossDeltas_[0], e2 = crossDeltas_[1], e3 = crossDeltas_[2];

    for (std::size_t i = 0; i < count; ++i) {
        const int32_t main = values[i];
        // Unsigned products and sums wrap modulo 2^32 without undefined behaviour.
        const uint32_t mainSum = uint32_t(last) * uint32_t(a0) + uint32_t(d1) * uint32_t(a1) +
                                 uint32_t(d2) * uint32_t(a2) + uint32_t(d3) * uint32_t(a3);
        int32_t prediction = static_cast<int32_t>(mainSum);
        int32_t b = 0, e0 = 0;
        if constexpr (kHasCross) {
            b = cross[i];
            e0 = b - lastCross;
            const uint32_t crossSum = uint32_t(b) * uint32_t(b0) + uint32_t(e0) * uint32_t(b1) +
                                      uint32_t(e1) * uint32_t(b2) + uint32_t(e2) * uint32_t(b3) +
                                      uint32_t(e3) * uint32_t(b4);
            // The cross sum is taken as signed and shifted right arithmetically, so it counts
            // half: -7 becomes -4.
            prediction = static_cast<int32_t>(mainSum + uint32_t(static_cast<int32_t>(crossSum) >> 1));
        }
        // The prediction is shifted arithmetically by 10, so a prediction of 5000 and a main value
        // of 10 give 10 - 4 = 6.
        const int32_t residual = static_cast<int32_t>(uint32_t(main) - uint32_t(prediction >> 10));

        // Coefficients move by the history that made this prediction, so adaptation comes before
        // the history shifts.
        const int32_t direction = Sign(residual);
        a0 += direction * Sign(last);
        a1 += direction * Sign(d1);
        a2 += direction * Sign(d2);
        a3 += direction * Sign(d3);
        d3 = d2;
        d2 = d1;
        d1 = main - last;
        last = main;
        if constexpr (kHasCross) {
            // The cross coefficients adapt by this sample's cross value and difference, which took
            // part in its prediction.
            b0 += direction * Sign(b);
            b1 += direction * Sign(e0);
            b2 += direction * Sign(e1);
            b3 += direction * Sign(e2);
            b4 += direction * Sign(e3);
            e3 = e2;
            e2 = e1;
            e1 = e0;
            lastCross = b;
        }
        // `main` was read first, so overwriting the value in place is possible.
        values[i] = residual;
    }

    mainCoefficients_ = {a0, a1, a2, a3};
    crossCoefficients_ = {b0, b1, b2, b3, b4};
    lastMain_ = last;
    mainDeltas_ = {d1, d2, d3};
    lastCross_ = lastCross;
    crossDeltas_ = {e1, e2, e3};
}

// Without a cross input, Run<false> skips the cross sum and leaves all cross state as it was.
void TOffsetPredictor::CompressBlock(int32_t* values, const int32_t* cross, std::size_t count) {
    if (cross)
        Run<true>(values, cross, count);
    else
        Run<false>(values, nullptr, count);
}

void TOffsetPredictor::CompressPair(TOffsetPredictor& first, int32_t* firstValues, const int32_t* firstCross,
                                    TOffsetPredictor& second, int32_t* secondValues,
                                    const int32_t* secondCross, std::size_t count) {
#ifdef APE_HAVE_X86
    // This check runs on every call, and when it passes the vector path returns at once.
    if (kOffsetVectorsUsable) return CompressPairSse41(first, firstValues, firstCross, second, secondValues, secondCross, count);
#endif
    // The fallback runs each predictor's whole block in turn and also accepts null cross pointers.
    first.CompressBlock(firstValues, firstCross, count);
    second.CompressBlock(secondValues, secondCross, count);
}

// `cross` is passed by address, so this path always takes Run<true>, even when the value is 0.
int32_t TOffsetPredictor::Compress(int32_t main, int32_t cross) {
    int32_t value = main;
    CompressBlock(&value, &cross, 1);
    return value;
}

std::vector<std::pair<int, int>> NNFiltersOfLevel(int level) {
    switch (level) {
        case kLevelNormal: return {{16, 11}};
        case kLevelHigh: return {{64, 11}};
        case kLevelExtraHigh: return {{256, 13}, {32, 10}};
        case kLevelInsane: return {{1280, 15}, {256, 13}, {16, 11}};
        // An unknown level gets no NN filters, so its residuals stop after stage 2.
        default: return {};
    }
}

TPredictor::TPredictor(int level) {
    for (const auto& [order, shift] : NNFiltersOfLevel(level)) nnFilters_.emplace_back(order, shift);
}

const int32_t* TPredictor::FilterInputs(const int32_t* main, const int32_t* cross, int32_t* residuals,
                                        std::size_t count) {
    // Stage 1 writes the main input into `residuals`, where stage 2 later replaces it.
    mainFilter_.CompressBlock(main, residuals, count);
    if (!cross) return nullptr;
    // The returned pointer stays valid only until the next call resizes the scratch vector.
    crossFiltered_.resize(count);
    crossFilter_.CompressBlock(cross, crossFiltered_.data(), count);
    return crossFiltered_.data();
}

void TPredictor::CompressBlock(const int32_t* main, const int32_t* cross, int32_t* residuals,
                               std::size_t count) {
    // FilterInputs finishes before the offset stage starts, so `residuals` already holds the
    // stage-1 output.
    offset_.CompressBlock(residuals, FilterInputs(main, cross, residuals, count), count);
    for (TNNFilter& filter : nnFilters_) filter.CompressBlock(residuals, count);
}

template <class TSink>
TSink TPredictor::CompressPair(TPredictor& first, const int32_t* firstMain, const int32_t* firstCross,
                               int32_t* firstResiduals, TPredictor& second, const int32_t* secondMain,
                               const int32_t* secondCross, int32_t* secondResiduals, std::size_t count,
                               TSink sink) {
    const int32_t* firstFiltered = first.FilterInputs(firstMain, firstCross, firstResiduals, count);
    const int32_t* secondFiltered = second.FilterInputs(secondMain, secondCross, secondResiduals, count);
    TOffsetPredictor::CompressPair(first.offset_, firstResiduals, firstFiltered, second.offset_, secondResiduals,
                                   secondFiltered, count);
    for (TNNFilter& filter : first.nnFilters_) filter.CompressBlock(firstResiduals, count);
    // With no stage 3, the stage-2 residuals go to the sink in order.
    if (second.nnFilters_.empty()) {
        for (std::size_t i = 0; i < count; ++i) sink(secondResiduals[i]);
        return sink;
    }
    // The last stage hands its residuals on as it makes them: the sink's
    // work then runs beside the stage's, instead of after it.
    for (std::size_t i = 0; i + 1 < second.nnFilters_.size(); ++i)
        second.nnFilters_[i].CompressBlock(secondResiduals, count);
    return second.nnFilters_.back().CompressBlock(secondResiduals, count, sink);
}

// The template is defined here, so the coder used by callers needs this explicit instantiation.
template TResidualPairCoder TPredictor::CompressPair(TPredictor&, const int32_t*, const int32_t*, int32_t*,
                                                     TPredictor&, const int32_t*, const int32_t*, int32_t*,
                                                     std::size_t, TResidualPairCoder);

// The cross scratch vector is not reset, since it is overwritten before every read.
void TPredictor::Reset() {
    mainFilter_.Reset();
    crossFilter_.Reset();
    offset_.Reset();
    for (TNNFilter& filter : nnFilters_) filter.Reset();
}

}  // namespace ape
