// The scan that finds where audio can be appended to an existing WAV file.
#pragma once

#include <cstdint>
#include <optional>

#include "pipeline/FileStream.h"

inline constexpr uint16_t kWaveFormatPcm = 0x0001;
inline constexpr uint16_t kWaveFormatImaAdpcm = 0x0011;

// The layout of a PCM or IMA ADPCM WAV file, as far as appending needs it.
struct TWaveFileLayout {
    uint16_t FormatTag = 0;  // kWaveFormatPcm or kWaveFormatImaAdpcm
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint16_t BlockAlign = 0;
    uint16_t BitsPerSample = 0;
    int64_t DataSizeOffset = 0;   // the data chunk's size field
    int64_t FirstAudioByte = 0;   // just behind that field
    int64_t FactCountOffset = 0;  // IMA ADPCM only: the fact chunk's sample count
};

// Reads the start of `file` from offset 0: "RIFF", then "WAVE", then the chunks
// "fmt ", "fact" (IMA ADPCM only) and "data" in that order, skipping any other
// chunk (no pad byte after odd sizes). Tags match in any letter case. The scan
// reads at most 4096 bytes. Returns nothing when the file is not PCM or IMA
// ADPCM, a chunk is missing or lies beyond that limit, or the data chunk ends
// before the file does (appending there would swallow the chunks behind it).
// Once the scan has read a PCM or IMA ADPCM fmt chunk, its block alignment is
// stored in `*fmtBlockAlign` (when given), even if the scan fails after it.
std::optional<TWaveFileLayout> ScanWaveFile(TFileStream& file, uint16_t* fmtBlockAlign = nullptr);

// Two four-byte tags match when each byte pair is equal or differs by exactly 32.
bool WaveTagsMatch(const uint8_t* a, const char* b);
