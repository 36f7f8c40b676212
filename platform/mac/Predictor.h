// The prediction pipeline of one coded sequence (mono X, or stereo X or Y):
//  stage 1, a fixed first-order filter on the main and on the cross input;
//  stage 2, an adaptive predictor over 4 past main values and 5 cross values;
//  stage 3, the level's NN filters in encoder order.
// Every piece of state is reset at the start of each frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "NNFilter.h"

namespace ape {

// Stage 1: output v - ((31 * previous v) >> 5).
class TFirstOrderFilter {
public:
    void Reset() { previous_ = 0; }
    int32_t Compress(int32_t input) {
        const int32_t output = input - ((previous_ * 31) >> 5);
        previous_ = input;
        return output;
    }
    // `output` must not overlap `input`: each output reads the input before
    // it, so the loop has no chain from one sample to the next and vectorises.
    void CompressBlock(const int32_t* __restrict input, int32_t* __restrict output, std::size_t count) {
        if (count == 0) return;
        output[0] = input[0] - ((previous_ * 31) >> 5);
        for (std::size_t i = 1; i < count; ++i) output[i] = input[i] - ((input[i - 1] * 31) >> 5);
        previous_ = input[count - 1];
    }

private:
    int32_t previous_ = 0;
};

// Stage 2: sign-sign adaptive offset prediction from the main history
// (A[n-1] and three differences) and the cross input (B[n] and four differences).
class TOffsetPredictor {
public:
    void Reset();
    int32_t Compress(int32_t main, int32_t cross);
    // Replaces each main value in `values` by its residual; `cross` may be
    // null for a cross input of 0.
    void CompressBlock(int32_t* values, const int32_t* cross, std::size_t count);
    // Two independent predictors with cross inputs, sample by sample in
    // turn: each sample's step is a chain of dependent instructions, and two
    // chains side by side keep the processor busier than one after the other.
    static void CompressPair(TOffsetPredictor& first, int32_t* firstValues, const int32_t* firstCross,
                             TOffsetPredictor& second, int32_t* secondValues, const int32_t* secondCross,
                             std::size_t count);

private:
    friend class TOffsetVectors;
    template <bool kHasCross>
    void Run(int32_t* values, const int32_t* cross, std::size_t count);

    static constexpr std::array<int32_t, 4> kInitialMain{360, 317, -109, 98};

    std::array<int32_t, 4> mainCoefficients_ = kInitialMain;
    std::array<int32_t, 5> crossCoefficients_{};
    int32_t lastMain_ = 0;
    std::array<int32_t, 3> mainDeltas_{};   // A[n-1]-A[n-2], A[n-2]-A[n-3], A[n-3]-A[n-4]
    int32_t lastCross_ = 0;
    std::array<int32_t, 3> crossDeltas_{};  // B[n-1]-B[n-2], B[n-2]-B[n-3], B[n-3]-B[n-4]
};

// NN filter (order, shift) pairs of a level, in encoder order.
std::vector<std::pair<int, int>> NNFiltersOfLevel(int level);

class TPredictor {
public:
    explicit TPredictor(int level);

    void Reset();
    // Returns the residual of `main` given the cross input (0 for mono).
    int32_t Compress(int32_t main, int32_t cross) {
        int32_t residual = offset_.Compress(mainFilter_.Compress(main), crossFilter_.Compress(cross));
        for (TNNFilter& filter : nnFilters_) residual = filter.Compress(residual);
        return residual;
    }
    // The residuals of `count` values in order, stage by stage; `cross` may
    // be null for no cross input.
    void CompressBlock(const int32_t* main, const int32_t* cross, int32_t* residuals,
                       std::size_t count);
    // Two predictors with cross inputs at once (a stereo frame's Y and X);
    // each of the second's residuals goes to `sink` (a TResidualPairCoder)
    // as its last stage makes it, in order. Returns the sink.
    template <class TSink>
    static TSink CompressPair(TPredictor& first, const int32_t* firstMain, const int32_t* firstCross,
                              int32_t* firstResiduals, TPredictor& second, const int32_t* secondMain,
                              const int32_t* secondCross, int32_t* secondResiduals, std::size_t count, TSink sink);

    // For a caller that runs stage 2 itself when there is no stage 3: stage
    // 1 of the main input into `residuals` and of the cross input (returned;
    // null without one), and stage 2.
    bool HasNNFilters() const noexcept { return !nnFilters_.empty(); }
    const int32_t* FilterInputs(const int32_t* main, const int32_t* cross, int32_t* residuals,
                                std::size_t count);
    TOffsetPredictor& OffsetStage() noexcept { return offset_; }

private:
    TFirstOrderFilter mainFilter_;
    TFirstOrderFilter crossFilter_;
    TOffsetPredictor offset_;
    std::vector<TNNFilter> nnFilters_;
    std::vector<int32_t> crossFiltered_;
};

}  // namespace ape
