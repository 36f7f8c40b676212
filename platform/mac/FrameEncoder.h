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
    void EncodeMono(const std::vector<int32_t>& samples, std::vector<uint8_t>& out);
    void EncodeStereo(std::vector<uint8_t>& out);

    int channels_;
    TPredictor predictorX_;
    TPredictor predictorY_;
    std::vector<int32_t> x_;  // mono samples, or the stereo mid value a + trunc((b - a) / 2)
    std::vector<int32_t> y_;  // stereo side value b - a
};

}  // namespace ape
