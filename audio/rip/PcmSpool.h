// A temporary file beside a rip's output that keeps audio as it was read,
// each sector at its own place (sector · 2352 bytes from the file's start,
// a sparse file where nothing was read): the disc's, so that a repair can
// correct it and the repaired tracks' files can be written again from it,
// or one track's reads while a read strategy settles them (TrackSpool.h).
// It lives on the disk, not in memory: a whole disc's audio may be spooled.
// The file is removed when the spool goes.
//
// Thread-safety: Write on the reading thread while a rip runs; Read, Patch
// and the input's reads afterwards, on one thread at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "pipeline/ACS_Classes.h"

class TPcmSpool {
public:
    // Creates a hidden file in `folder`; Usable() is false when it cannot.
    explicit TPcmSpool(const std::filesystem::path& folder);
    TPcmSpool(const TPcmSpool&) = delete;
    TPcmSpool& operator=(const TPcmSpool&) = delete;
    ~TPcmSpool();

    // False once a write failed (a full disk): what it holds is then not the rip.
    bool Usable() const noexcept { return fd_ >= 0 && !failed_.load(std::memory_order_acquire); }

    void Write(int64_t position, const uint8_t* data, std::size_t bytes) noexcept;
    // Fills `data` with the bytes at `position`; false when they cannot be read.
    bool Read(int64_t position, uint8_t* data, std::size_t bytes) const noexcept;

private:
    int fd_ = -1;
    std::filesystem::path path_;
    std::atomic<bool> failed_{false};
};

// The bytes [first, first + bytes) of a spool as 16-bit stereo PCM, for a
// writer to encode again.
class TPcmSpoolInput : public TACSInput {
public:
    TPcmSpoolInput(const TPcmSpool& spool, int64_t first, int64_t bytes)
        : spool_(spool), first_(first), bytes_(bytes) {}
    ~TPcmSpoolInput() override { DetachFromHolders(); }

    int32_t BitsPerSample() override { return 16; }
    int32_t Channels() override { return 2; }
    int32_t SampleRate() override { return 44100; }
    void Init() override;
    void Flush() override { busy_ = false; }
    int32_t ReadData(void* buffer, int32_t capacity) override;

private:
    const TPcmSpool& spool_;
    const int64_t first_;
    const int64_t bytes_;
    int64_t read_ = 0;
};
