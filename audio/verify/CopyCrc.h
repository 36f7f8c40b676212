// The copy CRC of a track as rippers log it: CRC-32 (zlib's, reflected
// polynomial 0xEDB88320) over the track's PCM bytes exactly as they are
// written out, and the same CRC with every 16-bit sample of value 0 left out
// (tested per channel, so a frame with only one silent channel keeps the
// other channel's two bytes).
//
// Fed the PCM in chunks of any size, even ones that split a sample.
// Thread-safety: one instance per thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace verify {

class CopyCrc {
public:
    void Add(const uint8_t* data, std::size_t bytes);

    uint32_t Crc() const noexcept { return crc_; }
    uint32_t CrcWithoutNulls() const noexcept { return crcWithoutNulls_; }

private:
    // Silence is looked for a block at a time, small enough to stay in the
    // first-level cache until its CRC is taken.
    static constexpr std::size_t BlockBytes = 4096;

    // Extends the CRC without nulls by the samples of `data` that are not 0
    // (`bytes` even, at most the size of nonZero_).
    void AddWithoutSilence(const uint8_t* data, std::size_t bytes);

    uint32_t crc_ = 0;
    uint32_t crcWithoutNulls_ = 0;
    // The first byte of a sample split between two chunks.
    bool pendingByte_ = false;
    uint8_t pending_ = 0;
    std::array<uint8_t, BlockBytes> nonZero_;  // a block's samples that are not 0
};

}  // namespace verify
