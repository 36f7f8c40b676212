// IMA ADPCM block decoding for WAVE format tag 0x0011, the inverse of
// ImaEncodeBlock (the block layout is described in writers/ImaAdpcm.h).
#pragma once

#include <cstdint>
#include <span>

// Decodes one block of `channels` (1 or 2) into ImaSamplesPerBlock(channels,
// block.size()) interleaved frames. Returns false when a channel header holds
// a step index above 88 (a damaged block).
bool ImaDecodeBlock(std::span<const uint8_t> block, int32_t channels, std::span<int16_t> frames);
