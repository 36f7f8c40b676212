/*
 * Decodes one frame's compressed bytes into interleaved 16-bit PCM, at most kStretch blocks per
 * call. Begin reads the CRC word and the optional special-code word, resets coder_, the residual
 * statistics and x_ and y_, and picks silent, mono or stereo mode. Decode then takes residuals
 * from coder_, passes them through x_ and y_, and extends a running CRC over the PCM it wrote.
 * When the last block is out, End checks how many payload bytes were consumed and the CRC. x_, y_
 * and lastX_ carry state from one Decode call to the next, so calls for a frame must follow its
 * Begin in order.
 */
#include "FrameDecoder.h"

#include <algorithm>
#include <cstring>

#include "ApeError.h"
#include "ApeFormat.h"
#include "Crc32.h"

namespace ape {
namespace {

uint32_t BigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

[[noreturn]] void Damaged() { throw TApeError(ERROR_DECOMPRESSING_FRAME); }

// The PCM of a valid frame is 16-bit; a damaged one wraps and fails its CRC.
int16_t ToSample(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

}  // namespace

TFrameDecoder::TFrameDecoder(int channels, int level)
    : channels_(channels), x_(level), y_(level), residualsX_(kStretch), residualsY_(kStretch) {}

void TFrameDecoder::Begin(const uint8_t* data, std::size_t size, uint32_t blocks, bool padded) {
    // CRC word, then (flag in its top bit) the special-code word, then at
    // least the coder's dummy byte and its first byte.
    if (size < 6) Damaged();
    const uint32_t crcWord = BigEndian32(data);
    std::size_t header = 4;
    uint32_t special = 0;
    if (crcWord & kCrcHasSpecialCode) {
        if (size < 10) Damaged();
        special = BigEndian32(data + 4);
        header = 8;
    }
    expectedCrc_ = crcWord & ~kCrcHasSpecialCode;
    crc_ = 0;
    remaining_ = blocks;
    padded_ = padded;
    payloadBytes_ = size - header;
    coder_.emplace(data + header, payloadBytes_);
    statsX_ = TResidualDecoder{};
    statsY_ = TResidualDecoder{};
    x_.Reset();
    y_.Reset();
    lastX_ = 0;

    constexpr uint32_t kBothSilent = kSpecialSilentChannel0 | kSpecialSilentChannel1;
    // In stereo, only both silent bits together give Silent. A single silent channel still decodes
    // as Stereo, and pseudo-stereo decodes X once and writes it to both channels.
    if (channels_ == 1)
        mode_ = (special & kSpecialSilentChannel1) ? TMode::Silent : TMode::Mono;
    else if ((special & kBothSilent) == kBothSilent)
        mode_ = TMode::Silent;
    else if (special & kSpecialPseudoStereo)
        mode_ = TMode::Mono;  // X alone, copied to both channels
    else
        mode_ = TMode::Stereo;
    // A zero-block frame is checked here, since Decode returns 0 for it before reaching End.
    if (remaining_ == 0) End();
}

uint32_t TFrameDecoder::Decode(int16_t* pcm, uint32_t count) {
    // Capping at kStretch keeps within the residual buffers sized in the constructor. For example,
    // with remaining_ 100 and count 4096, 100 blocks are decoded.
    count = std::min({count, remaining_, kStretch});
    if (count == 0) return 0;
    switch (mode_) {
        case TMode::Silent: std::memset(pcm, 0, std::size_t(count) * channels_ * sizeof(int16_t)); break;
        case TMode::Mono: DecodeMono(pcm, count, channels_); break;
        case TMode::Stereo: DecodeStereo(pcm, count); break;
    }
    // The CRC covers the PCM bytes exactly as written here, silent frames included.
    crc_ = Crc32Continue(crc_, pcm, std::size_t(count) * channels_ * sizeof(int16_t));
    remaining_ -= count;
    if (remaining_ == 0) End();
    return count;
}

void TFrameDecoder::DecodeMono(int16_t* pcm, uint32_t count, int copies) {
    int32_t* values = residualsX_.data();
    for (uint32_t i = 0; i < count; ++i) values[i] = statsX_.Decode(*coder_);
    x_.UnfilterBlock(values, count);
    for (uint32_t i = 0; i < count; ++i) {
        const int16_t sample = ToSample(x_.Decompress(values[i], 0));
        for (int c = 0; c < copies; ++c) *pcm++ = sample;
    }
}

void TFrameDecoder::DecodeStereo(int16_t* pcm, uint32_t count) {
    int32_t* xs = residualsX_.data();
    int32_t* ys = residualsY_.data();
    for (uint32_t i = 0; i < count; ++i) {
        // For each block Y is read before X, which is the order of the coder's stream; swapping
        // them would read each value as the other channel's.
        ys[i] = statsY_.Decode(*coder_);
        xs[i] = statsX_.Decode(*coder_);
    }
    y_.UnfilterBlock(ys, count);
    x_.UnfilterBlock(xs, count);
    int32_t lastX = lastX_;
    for (uint32_t i = 0; i < count; ++i) {
        // Y is crossed with the previous block's X, X with this block's Y.
        const int32_t y = y_.Decompress(ys[i], lastX);
        const int32_t x = x_.Decompress(xs[i], y);
        lastX = x;
        // a = X - trunc(Y / 2), b = a + Y, in wrapping arithmetic.
        const int32_t a = static_cast<int32_t>(uint32_t(x) - uint32_t(y / 2));
        pcm[2 * i] = ToSample(a);
        pcm[2 * i + 1] = ToSample(static_cast<int32_t>(uint32_t(a) + uint32_t(y)));
    }
    // lastX_ carries the last X into the next Decode call of the same frame; Begin resets it to 0.
    lastX_ = lastX;
}

void TFrameDecoder::End() {
    coder_->Finish();
    const std::size_t consumed = coder_->Consumed();
    // A padded frame may leave up to 4 payload bytes unread. For example, with 100 payload bytes,
    // 97 consumed passes and 95 fails; an unpadded frame must be consumed exactly.
    const bool sizeFits = padded_ ? consumed <= payloadBytes_ && payloadBytes_ - consumed <= 4
                                  : consumed == payloadBytes_;
    if (!sizeFits) Damaged();
    // The stored CRC lost its top bit to the special-code flag, so it is compared with the running
    // CRC shifted right one bit.
    if ((crc_ >> 1) != expectedCrc_) throw TApeError(ERROR_INVALID_CHECKSUM);
}

}  // namespace ape
