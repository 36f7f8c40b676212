#include "FrameEncoder.h"

#include <algorithm>
#include <cstring>

#include "ApeFormat.h"
#include "Crc32.h"
#include "OffsetVectors.h"
#include "RangeCoder.h"

namespace ape {
namespace {

void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

int32_t Sample(const uint8_t* pcm, std::size_t index) {
    return static_cast<int16_t>(uint16_t(pcm[2 * index]) | uint16_t(pcm[2 * index + 1]) << 8);
}

bool AllZero(const int32_t* values, std::size_t count) {
    return std::all_of(values, values + count, [](int32_t v) { return v == 0; });
}

#ifdef APE_HAVE_X86
// Stage 2 of both sequences and the range coding in one loop, for levels
// without NN filters. Each is a chain of dependent steps; side by side the
// processor runs them at once, where one pass after the other waits for each.
__attribute__((target("sse4.1"))) void EncodeOffsetPairs(TOffsetPredictor& y, const int32_t* yValues,
                                                         const int32_t* yCross, TOffsetPredictor& x,
                                                         const int32_t* xValues, const int32_t* xCross,
                                                         uint32_t blocks, std::vector<uint8_t>& out) {
    TOffsetVectors first(y), second(x);
    TRangeEncoder coder(out);
    TResidualCoder stateY, stateX;
    for (uint32_t i = 0; i < blocks; ++i) {
        stateY.Encode(coder, first.Step(yValues[i], yCross[i]));
        stateX.Encode(coder, second.Step(xValues[i], xCross[i]));
    }
    coder.Flush();
    first.StoreTo(y);
    second.StoreTo(x);
}
#endif

}  // namespace

TFrameEncoder::TFrameEncoder(int channels, int level)
    : channels_(channels), predictorX_(level), predictorY_(level) {}

uint32_t TFrameEncoder::PrepareSequences(const uint8_t* pcm, uint32_t blocks) {
    x_.resize(blocks + 1);
    x_[0] = 0;
    if (channels_ == 1) {
        for (uint32_t i = 0; i < blocks; ++i) x_[i + 1] = Sample(pcm, i);
        return AllZero(X(), blocks) ? kSpecialSilentChannel1 : 0;
    }
    y_.resize(blocks);
    // Or-ed together, the values tell whether a whole channel is zero;
    // without a branch or an early exit the loop vectorises.
    int32_t any0 = 0, any1 = 0, anyY = 0;
    int32_t* __restrict y = y_.data();
    int32_t* __restrict x = x_.data() + 1;
    for (uint32_t i = 0; i < blocks; ++i) {
        const int32_t a = Sample(pcm, 2 * i), b = Sample(pcm, 2 * i + 1);
        any0 |= a;
        any1 |= b;
        y[i] = b - a;
        anyY |= y[i];
        x[i] = a + y[i] / 2;  // truncating division, as the decoder inverts it
    }
    uint32_t special = 0;
    if (any1 == 0) special |= kSpecialSilentChannel1;
    if (any0 == 0) special |= kSpecialSilentChannel0;
    if (anyY == 0) special |= kSpecialPseudoStereo;
    return special;
}

void TFrameEncoder::Encode(const uint8_t* pcm, uint32_t blocks, std::vector<uint8_t>& out) {
    const uint32_t crc = Crc32(pcm, std::size_t(blocks) * channels_ * 2) >> 1;
    const uint32_t special = PrepareSequences(pcm, blocks);

    AppendBigEndian32(out, special != 0 ? crc | kCrcHasSpecialCode : crc);
    if (special != 0) AppendBigEndian32(out, special);

    predictorX_.Reset();
    predictorY_.Reset();
    const bool silent = channels_ == 1 ? special != 0
                                       : (special & (kSpecialSilentChannel0 | kSpecialSilentChannel1)) ==
                                             (kSpecialSilentChannel0 | kSpecialSilentChannel1);
    if (silent) {
        TRangeEncoder(out).Flush();
    } else if (channels_ == 1 || (special & kSpecialPseudoStereo)) {
        EncodeMono(blocks, out);  // pseudo-stereo: X equals channel 0 and is coded alone
    } else {
        EncodeStereo(blocks, out);
    }
}

void TFrameEncoder::EncodeMono(uint32_t blocks, std::vector<uint8_t>& out) {
    residualsX_.resize(blocks);
    predictorX_.CompressBlock(X(), nullptr, residualsX_.data(), blocks);
    TRangeEncoder coder(out);
    TResidualCoder residuals;
    for (int32_t residual : residualsX_) residuals.Encode(coder, residual);
    coder.Flush();
}

void TFrameEncoder::EncodeStereo(uint32_t blocks, std::vector<uint8_t>& out) {
    // Y is crossed with the previous block's X, X with the same block's Y.
    residualsY_.resize(blocks);
    residualsX_.resize(blocks);
#ifdef APE_HAVE_X86
    if (kOffsetVectorsUsable && !predictorY_.HasNNFilters()) {
        const int32_t* yCross = predictorY_.FilterInputs(y_.data(), x_.data(), residualsY_.data(), blocks);
        const int32_t* xCross = predictorX_.FilterInputs(X(), y_.data(), residualsX_.data(), blocks);
        EncodeOffsetPairs(predictorY_.OffsetStage(), residualsY_.data(), yCross, predictorX_.OffsetStage(),
                          residualsX_.data(), xCross, blocks, out);
        return;
    }
#endif
    TResidualPairCoder pair{TRangeEncoder(out), residualsY_.data(), {}, {}};
    pair = TPredictor::CompressPair(predictorY_, y_.data(), x_.data(), residualsY_.data(), predictorX_, X(),
                                    y_.data(), residualsX_.data(), blocks, pair);
    pair.coder.Flush();
}

}  // namespace ape
