#include "verify/CopyCrc.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace verify {
namespace {

// libdeflate's CRC-32 is zlib's, computed with carry-less multiplication
// where the processor has it: several times zlib's speed on a whole disc.
uint32_t ExtendCrc(uint32_t crc, const uint8_t* data, std::size_t bytes) {
    return libdeflate_crc32(crc, data, bytes);
}

// Whether any 16-bit sample of `data` (`bytes` even) is 0, eight bytes at a
// time: (v - 0x0001…) & ~v & 0x8000… is nonzero exactly when some lane of v
// is zero.
bool HasSilentSample(const uint8_t* data, std::size_t bytes) {
    constexpr uint64_t kLow = 0x0001000100010001u;
    constexpr uint64_t kHigh = 0x8000800080008000u;
    uint64_t found = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t v;
        std::memcpy(&v, data + i, sizeof v);
        found |= (v - kLow) & ~v & kHigh;
    }
    for (; i < bytes; i += 2) found |= (data[i] | data[i + 1]) == 0 ? 1 : 0;
    return found != 0;
}

}  // namespace

void CopyCrc::Add(const uint8_t* data, std::size_t bytes) {
    if (bytes == 0) return;
    crc_ = ExtendCrc(crc_, data, bytes);

    std::size_t i = 0;
    if (pendingByte_) {
        if (pending_ != 0 || data[0] != 0) {
            const uint8_t sample[2] = {pending_, data[0]};
            crcWithoutNulls_ = ExtendCrc(crcWithoutNulls_, sample, 2);
        }
        pendingByte_ = false;
        i = 1;
    }
    const std::size_t samplesEnd = i + ((bytes - i) & ~std::size_t{1});
    while (i < samplesEnd) {
        // Music seldom holds a sample of exactly 0: most blocks are taken as
        // they are, and only those with silence are copied without it.
        const std::size_t block = std::min(BlockBytes, samplesEnd - i);
        if (HasSilentSample(data + i, block)) {
            AddWithoutSilence(data + i, block);
        } else {
            crcWithoutNulls_ = ExtendCrc(crcWithoutNulls_, data + i, block);
        }
        i += block;
    }
    if (i < bytes) {
        pendingByte_ = true;
        pending_ = data[i];
    }
}

void CopyCrc::AddWithoutSilence(const uint8_t* data, std::size_t bytes) {
    uint8_t* out = nonZero_.data();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < bytes; i += 2) {
        // Copied always, kept only when the sample is not 0: no branch to mispredict.
        uint16_t sample;
        std::memcpy(&sample, data + i, sizeof sample);
        std::memcpy(out + kept, &sample, sizeof sample);
        kept += sample != 0 ? sizeof sample : 0;
    }
    crcWithoutNulls_ = ExtendCrc(crcWithoutNulls_, out, kept);
}

}  // namespace verify
