#include "writers/ImaAdpcm.h"

#include <algorithm>
#include <cstring>

#include "writers/ImaAdpcmTables.h"

namespace {

// Lowest predicted sample: the encoder stays symmetric around zero.
constexpr int32_t kMinPredicted = -32767;
constexpr int32_t kMaxPredicted = 32767;
constexpr int32_t kHeaderBytesPerChannel = 4;

void WriteChannelHeader(uint8_t* header, const TImaAdpcmChannel& channel) {
    const auto sample = static_cast<uint16_t>(channel.Predicted);
    header[0] = static_cast<uint8_t>(sample & 0xFF);
    header[1] = static_cast<uint8_t>(sample >> 8);
    header[2] = channel.StepIndex;
    header[3] = 0;
}

void PutNibble(uint8_t& byte, int32_t n, uint8_t code) {
    byte |= (n & 1) ? static_cast<uint8_t>(code << 4) : code;
}

void EncodeMono(const int16_t* frames, int32_t codes, uint8_t* block, TImaAdpcmChannel& channel) {
    uint8_t* data = block + kHeaderBytesPerChannel;
    for (int32_t n = 0; n < codes; ++n) PutNibble(data[n / 2], n, ImaEncodeSample(channel, frames[n + 1]));
}

void EncodeStereoChannel(const int16_t* frames, int32_t codes, uint8_t* block, int32_t c,
                         TImaAdpcmChannel& channel) {
    uint8_t* data = block + 2 * kHeaderBytesPerChannel + 4 * c;
    for (int32_t n = 0; n < codes; ++n) {
        const uint8_t code = ImaEncodeSample(channel, frames[2 * (n + 1) + c]);
        PutNibble(data[8 * (n / 8) + (n / 2) % 4], n, code);
    }
}

}  // namespace

bool ImaBlockLayoutValid(int32_t channels, int32_t blockSize) {
    if (channels == 1) return blockSize >= 4 && blockSize <= 32768;
    if (channels == 2) return blockSize >= 8 && blockSize % 8 == 0;
    return false;
}

uint8_t ImaEncodeSample(TImaAdpcmChannel& channel, int32_t sample) {
    const int32_t step = kImaStepTable[channel.StepIndex];
    int32_t diff = sample - channel.Predicted;
    uint8_t code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    int32_t delta = step >> 3;
    if (diff >= step) {
        code |= 4;
        diff -= step;
        delta += step;
    }
    if (diff >= step >> 1) {
        code |= 2;
        diff -= step >> 1;
        delta += step >> 1;
    }
    if (diff >= step >> 2) {
        code |= 1;
        delta += step >> 2;
    }
    const int32_t predicted = (code & 8) ? channel.Predicted - delta : channel.Predicted + delta;
    channel.Predicted = static_cast<int16_t>(std::clamp(predicted, kMinPredicted, kMaxPredicted));
    channel.StepIndex =
        static_cast<uint8_t>(std::clamp(channel.StepIndex + kImaIndexAdjust[code], 0, kImaMaxStepIndex));
    return code;
}

void ImaEncodeBlock(std::span<const int16_t> frames, int32_t channels, std::span<uint8_t> block,
                    std::span<TImaAdpcmChannel> states) {
    const auto blockSize = static_cast<int32_t>(block.size());
    const int32_t codes = ImaSamplesPerBlock(channels, blockSize) - 1;
    std::memset(block.data(), 0, block.size());
    for (int32_t c = 0; c < channels; ++c) {
        states[c].Predicted = frames[c];
        WriteChannelHeader(block.data() + kHeaderBytesPerChannel * c, states[c]);
    }
    if (channels == 1) {
        EncodeMono(frames.data(), codes, block.data(), states[0]);
        return;
    }
    for (int32_t c = 0; c < 2; ++c) EncodeStereoChannel(frames.data(), codes, block.data(), c, states[c]);
}
