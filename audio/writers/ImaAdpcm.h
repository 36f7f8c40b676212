// IMA ADPCM block encoding for WAVE format tag 0x0011 (DVI ADPCM).
//
// A block of `blockSize` bytes is self-contained:
//  - one 4-byte header per channel (channel 0 at byte 0, channel 1 at byte 4):
//    bytes 0-1 the block's first sample (signed, little-endian), byte 2 the
//    step index at the start of the block, byte 3 zero;
//  - then 4-bit codes, one per further sample of each channel. Mono: code n in
//    byte 4 + n/2. Stereo: groups of 4 bytes (8 codes) alternate between the
//    channels, so code n of channel c is in byte 8 + 8*(n/8) + (n/2)%4 + 4*c.
//    An even n takes the low nibble, an odd n the high one.
#pragma once

#include <cstdint>
#include <span>

// Encoder state of one channel. The predicted sample restarts at each block's
// first sample; the step index carries over from block to block.
struct TImaAdpcmChannel {
    int16_t Predicted = 0;
    uint8_t StepIndex = 0;
};

// Sample frames per block: (2 div channels) * (blockSize - 4 * channels) + 1.
constexpr int32_t ImaSamplesPerBlock(int32_t channels, int32_t blockSize) {
    return (2 / channels) * (blockSize - 4 * channels) + 1;
}

// Bytes of 16-bit interleaved PCM that fill one block.
constexpr int32_t ImaInputBytesPerBlock(int32_t channels, int32_t blockSize) {
    return ImaSamplesPerBlock(channels, blockSize) * channels * 2;
}

// Whether the block layout can hold `channels` at `blockSize`: 1 or 2 channels,
// room for the channel headers, whole 8-byte groups for stereo, and a samples
// per block count that fits the header's 16-bit field for mono.
bool ImaBlockLayoutValid(int32_t channels, int32_t blockSize);

// Encodes one sample against its channel's state and returns the 4-bit code.
uint8_t ImaEncodeSample(TImaAdpcmChannel& channel, int32_t sample);

// Encodes ImaSamplesPerBlock(channels, block.size()) interleaved frames of
// `frames` into `block`, starting from each channel's step index and leaving
// it at its value after the block's last sample. Channels: 1 or 2; the layout
// must be valid.
void ImaEncodeBlock(std::span<const int16_t> frames, int32_t channels, std::span<uint8_t> block,
                    std::span<TImaAdpcmChannel> states);
