// Measures the pipeline's own cost: a writer that discards what it reads pulls
// ten minutes of CD audio from a memory input through Run.
//   pipeline_bench [minutes] [chunk bytes]
// Prints the throughput and the number of chunks; bench/pipeline/run counts
// the system calls made per chunk with strace.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "pipeline/ACS_Classes.h"

namespace {

constexpr int32_t kCdBytesPerSecond = 44100 * 4;

class TMemorySource : public TACSInput {
public:
    explicit TMemorySource(int32_t bytes) : data_(bytes, 0x5a) {}
    ~TMemorySource() override { DetachFromHolders(); }
    int32_t BitsPerSample() override { return 16; }
    int32_t Channels() override { return 2; }
    int32_t SampleRate() override { return 44100; }
    void Init() override {
        position_ = 0;
        size_ = static_cast<int32_t>(data_.size());
        busy_ = true;
    }
    void Flush() override { busy_ = false; }
    int32_t ReadData(void* buffer, int32_t capacity) override {
        const int32_t left = Size() - Position();
        const int32_t count = capacity < left ? capacity : left;
        std::memcpy(buffer, data_.data() + Position(), count);
        position_ += count;
        return count;
    }

private:
    std::vector<char> data_;
};

class TDiscardOutput : public TACSOutput {
public:
    explicit TDiscardOutput(int32_t chunk) : buffer_(chunk) {}
    ~TDiscardOutput() override { ShutdownWorker(); }
    long chunks = 0;

protected:
    void Prepare() override {
        Input()->Init();
        ended_ = false;
    }
    bool WriteChunk(bool abort) override {
        if (!Active()) return true;
        AnnounceProgress();
        if (abort || ended_) return false;
        ended_ = ReadFromInput(buffer_.data(), static_cast<int32_t>(buffer_.size())) == 0;
        ++chunks;
        return true;
    }
    void Finish() override { FlushInput(); }

private:
    std::vector<char> buffer_;
    bool ended_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
    const int32_t chunk = argc > 2 ? std::atoi(argv[2]) : 65536;
    TMemorySource input(minutes * 60 * kCdBytesPerSecond);
    TDiscardOutput output(chunk);
    output.SetInput(&input);

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    output.OnDone = [&](TACSOutput*) {
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    };

    const auto start = std::chrono::steady_clock::now();
    output.Run();
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return done; });
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double megabytes = input.Size() / 1e6;
    std::printf("pipeline: %d min of CD audio in %d-byte chunks: %.0f MB/s, %.0fx real time, %ld chunks\n",
                minutes, chunk, megabytes / seconds, minutes * 60 / seconds, output.chunks);
    return 0;
}
