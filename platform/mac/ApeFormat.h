// Constants of the Monkey's Audio file format, version 3990, as this library
// writes it: 16-bit PCM, one or two channels.
#pragma once

#include <cstdint>

namespace ape {

constexpr uint16_t kFileVersion = 3990;
constexpr uint32_t kDescriptorBytes = 52;
constexpr uint32_t kHeaderBytes = 24;  // decoders read the seek table right after it
constexpr uint16_t kFlagCreateWavHeader = 32;  // no WAV header stored in the file

constexpr int kLevelFast = 1000;
constexpr int kLevelNormal = 2000;
constexpr int kLevelHigh = 3000;
constexpr int kLevelExtraHigh = 4000;
constexpr int kLevelInsane = 5000;

constexpr bool IsSupportedLevel(int level) {
    return level == kLevelFast || level == kLevelNormal || level == kLevelHigh ||
           level == kLevelExtraHigh || level == kLevelInsane;
}

// Blocks (one sample per channel) per frame, the reference encoder's choice.
constexpr uint32_t BlocksPerFrame(int level) {
    if (level == kLevelExtraHigh) return 73728 * 4;
    if (level == kLevelInsane) return 73728 * 16;
    return 73728;
}

// Bits of the special-code word that may follow a frame's CRC word.
constexpr uint32_t kSpecialSilentChannel1 = 1;  // mono: all samples 0; stereo: channel 1 all 0
constexpr uint32_t kSpecialSilentChannel0 = 2;  // stereo: channel 0 all 0
constexpr uint32_t kSpecialPseudoStereo = 4;    // stereo: both channels equal
constexpr uint32_t kCrcHasSpecialCode = 0x80000000u;

}  // namespace ape
