// Encodes one APE frame: its PCM blocks become the frame's logical bytes
// (CRC word, optional special-code word, range-coded residuals). Frames are
// independent; all predictor and coder state is reset for each.
#pragma once

#include <cstdint>
#include <vector>

#include "Predictor.h"

namespace ape {

class TFrameEncoder {
public:
    TFrameEncoder(int channels, int level);

    // `pcm` holds `blocks` interleaved 16-bit little-endian blocks; the frame's
    // logical bytes are appended to `out`.
    void Encode(const uint8_t* pcm, uint32_t blocks, std::vector<uint8_t>& out);

private:
    // Fills X (and Y) from the PCM; returns the frame's special codes.
    uint32_t PrepareSequences(const uint8_t* pcm, uint32_t blocks);
    void EncodeMono(uint32_t blocks, std::vector<uint8_t>& out);
    void EncodeStereo(uint32_t blocks, std::vector<uint8_t>& out);
    const int32_t* X() const { return x_.data() + 1; }

    int channels_;
    TPredictor predictorX_;
    TPredictor predictorY_;
    // x_[0] is 0 and x_[n + 1] is X[n]: mono samples, or the stereo mid value
    // a + trunc((b - a) / 2), so that x_.data() is X delayed by one block.
    std::vector<int32_t> x_;
    std::vector<int32_t> y_;  // stereo side value b - a
    std::vector<int32_t> residualsX_, residualsY_;
};

}  // namespace ape
