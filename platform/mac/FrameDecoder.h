// Decodes one APE frame, a stretch of blocks at a time: the frame's logical
// bytes (CRC word, optional special-code word, range-coded residuals) become
// interleaved 16-bit PCM. The CRC over the frame's PCM and the number of
// bytes its coder consumed are checked when the last block is out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "PredictorDecoder.h"
#include "RangeDecoder.h"

namespace ape {

class TFrameDecoder {
public:
    TFrameDecoder(int channels, int level);

    // Starts a frame of `blocks` blocks from its `size` logical bytes (kept by
    // the caller until the frame ends). `padded` allows up to 4 bytes of
    // padding behind the coder's output (the file's last frame).
    void Begin(const uint8_t* data, std::size_t size, uint32_t blocks, bool padded);
    // Decodes up to `count` blocks into `pcm`; returns how many, 0 once the
    // frame is complete. Throws TApeError on a damaged frame.
    uint32_t Decode(int16_t* pcm, uint32_t count);
    uint32_t Remaining() const noexcept { return remaining_; }

private:
    enum class TMode { Silent, Mono, Stereo };
    static constexpr uint32_t kStretch = 4096;  // blocks decoded per pass

    void DecodeMono(int16_t* pcm, uint32_t count, int copies);
    void DecodeStereo(int16_t* pcm, uint32_t count);
    void End();

    int channels_;
    TSequenceDecoder x_;
    TSequenceDecoder y_;
    std::vector<int32_t> residualsX_, residualsY_;

    std::optional<TRangeDecoder> coder_;
    TResidualDecoder statsX_, statsY_;
    TMode mode_ = TMode::Silent;
    uint32_t remaining_ = 0;
    uint32_t expectedCrc_ = 0;
    uint32_t crc_ = 0;
    std::size_t payloadBytes_ = 0;
    bool padded_ = false;
    int32_t lastX_ = 0;  // the previous block's X, Y's cross input
};

}  // namespace ape
