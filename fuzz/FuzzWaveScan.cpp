// Feeds arbitrary existing files to the scan that decides where audio can be
// appended to a WAV file. Any layout it accepts must lie inside the file and
// inside the scan's 4096-byte limit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFiles.h"
#include "writers/WaveAppendScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzScratchFile("existing.wav", data, size);
    TFileStream file(path, TFileStream::Mode::Read);
    const auto layout = ScanWaveFile(file);
    if (layout) {
        if (layout->FirstAudioByte > static_cast<int64_t>(size) || layout->FirstAudioByte > 4096) std::abort();
        if (layout->DataSizeOffset + 4 != layout->FirstAudioByte) std::abort();
        if (layout->FormatTag != kWaveFormatPcm && layout->FormatTag != kWaveFormatImaAdpcm) std::abort();
    }
    return 0;
}
