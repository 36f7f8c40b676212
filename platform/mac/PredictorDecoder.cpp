/*
 * Builds the decoder's NN filters in reverse of encoder order and restores every stage's starting
 * state.
 */
#include "PredictorDecoder.h"

#include "Predictor.h"

namespace ape {

TSequenceDecoder::TSequenceDecoder(int level) {
    const auto filters = NNFiltersOfLevel(level);
    // The encoder's last filter must be undone first.
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) nnFilters_.emplace_back(it->first, it->second);
    Reset();
}

void TSequenceDecoder::Reset() {
    for (TNNFilterDecoder& filter : nnFilters_) filter.Reset();
    previousMain_ = previousCross_ = 0;
    // These are the encoder's initial main coefficients.
    main_ = {360, 317, -109, 98};
    cross_ = {};
    lastMain_ = lastCross_ = 0;
    mainDeltas_ = {};
    crossDeltas_ = {};
}

}  // namespace ape
