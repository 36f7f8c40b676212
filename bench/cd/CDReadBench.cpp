// Reads a ten-minute track of a CUE/BIN image through TCDIn and libcdrip.so
// as a writer would (ReadData with 65536-byte requests), and prints the rate
// in MB/s and as a multiple of real time (176400 bytes a second).
//   cd_read_bench [minutes] [runs]
// The image is freshly written, so it is read from the page cache: this
// measures the library and the input, not the disk.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "DiscImage.h"
#include "cd/ACS_CDROM.h"

namespace {

constexpr int32_t RequestBytes = 65536;

double ReadTrackSeconds(TCDIn& input, int64_t& bytes) {
    std::vector<char> buffer(RequestBytes);
    const auto start = std::chrono::steady_clock::now();
    input.Init();
    bytes = 0;
    for (int32_t n; (n = input.ReadData(buffer.data(), RequestBytes)) > 0;) bytes += n;
    input.Flush();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const auto folder = std::filesystem::temp_directory_path() / ("lorvane-cd-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);

    discimage::TDiscLayout disc;
    disc.Tracks.push_back({discimage::TSignal::Noise, minutes * 60 * discimage::SectorsPerSecond, 0, ""});
    const std::string cue = (folder / "bench.cue").string();
    discimage::WriteDiscImage(cue, disc);

    int status = 0;
    try {
        TCDRipBinding binding;
        TCDIn input(binding, folder.string());
        input.SetCurrentDrive(input.OpenImage(cue));
        input.SetStartTrack(1);
        input.SetEndTrack(1);
        std::vector<double> seconds;
        int64_t bytes = 0;
        for (int run = 0; run < runs; ++run) seconds.push_back(ReadTrackSeconds(input, bytes));
        std::sort(seconds.begin(), seconds.end());
        const double median = seconds[seconds.size() / 2];
        const double megabytes = static_cast<double>(bytes) / 1e6;
        std::printf("read a %d-minute track (%.1f MB) %d times: median %.3f s, best %.3f s\n", minutes, megabytes,
                    runs, median, seconds.front());
        std::printf("%.0f MB/s, %.0f x real time (median)\n", megabytes / median,
                    static_cast<double>(bytes) / CDChunkBytes / median);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cd_read_bench: %s\n", e.what());
        status = 1;
    }
    std::filesystem::remove_all(folder);
    return status;
}
