#include "Predictor.h"

#include "ApeFormat.h"

namespace ape {
namespace {

int32_t WrapToInt32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

int32_t Sign(int32_t value) { return (value > 0) - (value < 0); }

}  // namespace

void TOffsetPredictor::Reset() { *this = TOffsetPredictor{}; }

int32_t TOffsetPredictor::Compress(int32_t main, int32_t cross) {
    const int32_t crossDelta = cross - lastCross_;
    const std::array<int32_t, 4> mainHistory{lastMain_, mainDeltas_[0], mainDeltas_[1],
                                             mainDeltas_[2]};
    const std::array<int32_t, 5> crossHistory{cross, crossDelta, crossDeltas_[0], crossDeltas_[1],
                                              crossDeltas_[2]};

    // Both sums wrap at 32 bits, as the reference decoder computes them.
    int64_t mainSum = 0;
    for (int i = 0; i < 4; ++i) mainSum += int64_t(mainHistory[i]) * mainCoefficients_[i];
    int64_t crossSum = 0;
    for (int i = 0; i < 5; ++i) crossSum += int64_t(crossHistory[i]) * crossCoefficients_[i];
    const int32_t prediction = WrapToInt32(int64_t(WrapToInt32(mainSum)) + (WrapToInt32(crossSum) >> 1));
    const int32_t residual = WrapToInt32(int64_t(main) - (prediction >> 10));

    if (const int32_t direction = Sign(residual); direction != 0) {
        for (int i = 0; i < 4; ++i) mainCoefficients_[i] += direction * Sign(mainHistory[i]);
        for (int i = 0; i < 5; ++i) crossCoefficients_[i] += direction * Sign(crossHistory[i]);
    }

    mainDeltas_ = {main - lastMain_, mainDeltas_[0], mainDeltas_[1]};
    lastMain_ = main;
    crossDeltas_ = {crossDelta, crossDeltas_[0], crossDeltas_[1]};
    lastCross_ = cross;
    return residual;
}

std::vector<std::pair<int, int>> NNFiltersOfLevel(int level) {
    switch (level) {
        case kLevelNormal: return {{16, 11}};
        case kLevelHigh: return {{64, 11}};
        case kLevelExtraHigh: return {{256, 13}, {32, 10}};
        case kLevelInsane: return {{1280, 15}, {256, 13}, {16, 11}};
        default: return {};
    }
}

TPredictor::TPredictor(int level) {
    for (const auto& [order, shift] : NNFiltersOfLevel(level)) nnFilters_.emplace_back(order, shift);
}

void TPredictor::Reset() {
    mainFilter_.Reset();
    crossFilter_.Reset();
    offset_.Reset();
    for (TNNFilter& filter : nnFilters_) filter.Reset();
}

}  // namespace ape
