// Compresses arbitrary PCM with our Monkey's Audio encoder.
// Input layout: one byte choosing the level ((b % 4 + 1) * 1000) and the
// channel count (bit 2: mono), then 16-bit little-endian PCM.
// With LORVANE_FUZZ_DECODE_CHECK set (run over a corpus, not while fuzzing),
// every file is also decoded by FFmpeg and must give back the input exactly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "MACDllApi.h"

namespace {

std::vector<uint8_t> DecodeWithFfmpeg(const std::string& path) {
    const std::string command =
        "ffmpeg -nostdin -v quiet -err_detect crccheck+explode -i '" + path + "' -f s16le -acodec pcm_s16le -";
    std::vector<uint8_t> pcm;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) std::abort();
    uint8_t buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) pcm.insert(pcm.end(), buffer, buffer + got);
    if (::pclose(pipe) != 0) std::abort();
    return pcm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int level = (data[0] % 4 + 1) * 1000;
    const int channels = (data[0] & 4) ? 1 : 2;
    const size_t frameBytes = 2 * static_cast<size_t>(channels);
    const size_t pcmBytes = (size - 1) / frameBytes * frameBytes;
    if (pcmBytes == 0) return 0;  // a file without a single block cannot be decoded by design
    std::vector<uint8_t> pcm(data + 1, data + 1 + pcmBytes);

    const std::string path = FuzzScratchFolder() + "/out.ape";
    int error = 0;
    APE_COMPRESS_HANDLE compressor = c_APECompress_Create(&error);
    if (!compressor) std::abort();
    WAVEFORMATEX format{};
    FillWaveFormatEx(&format, 44100, 16, channels);
    if (c_APECompress_Start(compressor, path.c_str(), &format, static_cast<int>(pcmBytes), level, nullptr, -1) != 0)
        std::abort();
    if (c_APECompress_AddData(compressor, pcm.data(), static_cast<int>(pcmBytes)) != 0) std::abort();
    if (c_APECompress_Finish(compressor, nullptr, 0, 0) != 0) std::abort();
    c_APECompress_Destroy(compressor);

    if (std::getenv("LORVANE_FUZZ_DECODE_CHECK") && DecodeWithFfmpeg(path) != pcm) std::abort();
    return 0;
}
