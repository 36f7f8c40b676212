// Encoding speed of libMACDll.so per compression level, and its file sizes
// against `flac -8` on the same audio.
//   ape_bench [seconds of audio] [scratch folder] [levels...]
// The audio is synthesised music-like stereo at 44.1 kHz: a few detuned
// partials under a moving envelope, a bass line and a little noise.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "MACDllApi.h"

namespace {

constexpr int kRate = 44100;

std::vector<uint8_t> SynthesiseMusic(int seconds) {
    const std::size_t blocks = std::size_t(seconds) * kRate;
    std::vector<uint8_t> pcm;
    pcm.reserve(blocks * 4);
    std::mt19937 random(42);
    std::normal_distribution<double> noise(0.0, 40.0);
    const double notes[] = {220.0, 261.63, 329.63, 392.0, 440.0, 523.25};
    for (std::size_t i = 0; i < blocks; ++i) {
        const double t = double(i) / kRate;
        const int beat = int(t * 2);
        const double note = notes[beat % 6];
        const double envelope = std::exp(-3.0 * (t * 2 - beat));
        double left = 0, right = 0;
        for (int partial = 1; partial <= 5; ++partial) {
            const double amplitude = 2400.0 / partial * envelope;
            left += amplitude * std::sin(2 * M_PI * note * partial * t);
            right += amplitude * std::sin(2 * M_PI * note * partial * 1.003 * t + 0.5);
        }
        const double bass = 3000.0 * std::sin(2 * M_PI * notes[(beat / 4) % 6] / 4 * t);
        for (double sample : {left + bass + noise(random), right + bass + noise(random)}) {
            const auto value = static_cast<int16_t>(std::lround(std::clamp(sample, -32768.0, 32767.0)));
            pcm.push_back(static_cast<uint8_t>(value));
            pcm.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
        }
    }
    return pcm;
}

// CPU time of the finished child processes (user and system).
double ChildCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

long long FileSize(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

bool Encode(const std::string& path, std::vector<uint8_t>& pcm, int level) {
    int error = 0;
    APE_COMPRESS_HANDLE handle = c_APECompress_Create(&error);
    if (error != 0) return false;
    WAVEFORMATEX format;
    FillWaveFormatEx(&format, kRate, 16, 2);
    bool ok = c_APECompress_Start(handle, path.c_str(), &format, -1, level, nullptr, -1) == 0 &&
              c_APECompress_AddData(handle, pcm.data(), static_cast<int>(pcm.size())) == 0 &&
              c_APECompress_Finish(handle, nullptr, 0, 0) == 0;
    c_APECompress_Destroy(handle);
    return ok;
}

void WriteWav(const std::string& path, const std::vector<uint8_t>& pcm) {
    auto le = [](std::ofstream& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
    };
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    le(out, 36 + uint32_t(pcm.size()), 4);
    out.write("WAVEfmt ", 8);
    le(out, 16, 4), le(out, 1, 2), le(out, 2, 2), le(out, kRate, 4), le(out, kRate * 4, 4);
    le(out, 4, 2), le(out, 16, 2);
    out.write("data", 4);
    le(out, uint32_t(pcm.size()), 4);
    out.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size()));
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    std::vector<uint8_t> pcm = SynthesiseMusic(seconds);
    std::printf("%d s of synthesised stereo music, %zu bytes of PCM\n", seconds, pcm.size());

    const std::string wav = folder + "/ape_bench.wav", flac = folder + "/ape_bench.flac";
    WriteWav(wav, pcm);
    const double flacStart = ChildCpuSeconds();
    const std::string command = "flac -8 -s -f -o '" + flac + "' '" + wav + "'";
    const bool flacOk = std::system(command.c_str()) == 0;
    const double flacSeconds = ChildCpuSeconds() - flacStart;
    const long long flacSize = flacOk ? FileSize(flac) : -1;
    if (flacOk)
        std::printf("flac -8: %lld bytes (%.1f%% of PCM), %.0fx real time (CPU)\n", flacSize,
                    100.0 * flacSize / pcm.size(), seconds / flacSeconds);

    std::vector<int> levels;
    for (int i = 3; i < argc; ++i) levels.push_back(std::atoi(argv[i]));
    if (levels.empty()) levels = {1000, 2000, 3000, 4000, 5000};
    for (int level : levels) {
        const std::string ape = folder + "/ape_bench.ape";
        const double start = CpuSeconds();
        if (!Encode(ape, pcm, level)) {
            std::printf("level %d: encoding failed\n", level);
            return 1;
        }
        const double used = CpuSeconds() - start;
        const long long size = FileSize(ape);
        std::printf("level %d: %7.0fx real time (CPU), %lld bytes (%.1f%% of PCM", level, seconds / used,
                    size, 100.0 * size / pcm.size());
        if (flacSize > 0) std::printf(", %.1f%% of flac -8", 100.0 * size / flacSize);
        std::printf(")\n");
        std::remove(ape.c_str());
    }
    std::remove(wav.c_str());
    std::remove(flac.c_str());
    return 0;
}
