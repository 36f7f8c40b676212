#include "verify/CopyCrc.h"

#include <zlib.h>

#include <algorithm>

namespace verify {
namespace {

uint32_t ExtendCrc(uint32_t crc, const uint8_t* data, std::size_t bytes) {
    // zlib takes at most a uInt per call.
    while (bytes > 0) {
        const std::size_t step = std::min<std::size_t>(bytes, 1u << 30);
        crc = static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(step)));
        data += step;
        bytes -= step;
    }
    return crc;
}

}  // namespace

void CopyCrc::Add(const uint8_t* data, std::size_t bytes) {
    if (bytes == 0) return;
    crc_ = ExtendCrc(crc_, data, bytes);

    if (nonZero_.size() < bytes + 1) nonZero_.resize(bytes + 1);
    uint8_t* out = nonZero_.data();
    std::size_t kept = 0;
    std::size_t i = 0;
    if (pendingByte_) {
        if (pending_ != 0 || data[0] != 0) {
            out[kept++] = pending_;
            out[kept++] = data[0];
        }
        pendingByte_ = false;
        i = 1;
    }
    for (; i + 1 < bytes; i += 2) {
        // Copied always, kept only when the sample is not 0: no branch to mispredict.
        out[kept] = data[i];
        out[kept + 1] = data[i + 1];
        kept += (data[i] | data[i + 1]) != 0 ? 2 : 0;
    }
    if (i < bytes) {
        pendingByte_ = true;
        pending_ = data[i];
    }
    crcWithoutNulls_ = ExtendCrc(crcWithoutNulls_, out, kept);
}

}  // namespace verify
