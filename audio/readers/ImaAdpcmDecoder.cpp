#include "readers/ImaAdpcmDecoder.h"

#include <algorithm>

#include "writers/ImaAdpcm.h"
#include "writers/ImaAdpcmTables.h"

namespace {

struct TChannelState {
    int32_t Predicted;
    int32_t StepIndex;
};

int16_t DecodeNibble(TChannelState& state, uint8_t code) {
    const int32_t step = kImaStepTable[state.StepIndex];
    int32_t delta = step >> 3;
    if (code & 4) delta += step;
    if (code & 2) delta += step >> 1;
    if (code & 1) delta += step >> 2;
    state.Predicted = std::clamp(state.Predicted + ((code & 8) ? -delta : delta), -32768, 32767);
    state.StepIndex = std::clamp(state.StepIndex + kImaIndexAdjust[code], 0, kImaMaxStepIndex);
    return static_cast<int16_t>(state.Predicted);
}

uint8_t Nibble(uint8_t byte, int32_t n) { return (n & 1) ? byte >> 4 : byte & 0x0F; }

}  // namespace

bool ImaDecodeBlock(std::span<const uint8_t> block, int32_t channels, std::span<int16_t> frames) {
    const int32_t codes = ImaSamplesPerBlock(channels, int32_t(block.size())) - 1;
    for (int32_t c = 0; c < channels; ++c) {
        const uint8_t* header = block.data() + 4 * c;
        TChannelState state{static_cast<int16_t>(uint16_t(header[0] | header[1] << 8)), header[2]};
        if (state.StepIndex > kImaMaxStepIndex) return false;
        frames[c] = static_cast<int16_t>(state.Predicted);
        for (int32_t n = 0; n < codes; ++n) {
            // Mono: code n in byte 4 + n/2. Stereo: 4-byte groups alternate between the channels.
            const uint8_t byte = channels == 1 ? block[4 + n / 2] : block[8 + 8 * (n / 8) + (n / 2) % 4 + 4 * c];
            frames[std::size_t(n + 1) * channels + c] = DecodeNibble(state, Nibble(byte, n));
        }
    }
    return true;
}
