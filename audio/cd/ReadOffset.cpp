#include "cd/ReadOffset.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t SectorBytes = 2352;
constexpr int64_t SampleBytes = 4;

int64_t FloorDiv(int64_t value, int64_t divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

}  // namespace

TReadOffsetPlan PlanReadOffset(int32_t first, int32_t end, int32_t offsetSamples, int32_t audioFirst,
                               int32_t audioEnd) {
    TReadOffsetPlan plan;
    const int64_t total = std::max<int64_t>(0, static_cast<int64_t>(end - first) * SectorBytes);
    const int64_t rawStart = first * SectorBytes + offsetSamples * SampleBytes;
    const int64_t rawEnd = rawStart + total;
    const int64_t readableStart = audioFirst * SectorBytes;
    const int64_t readableEnd = audioEnd * SectorBytes;

    const int64_t dataStart = std::clamp(rawStart, readableStart, std::max(readableStart, rawEnd));
    const int64_t dataEnd = std::clamp(rawEnd, dataStart, std::max(dataStart, readableEnd));
    plan.LeadingZeroBytes = std::min(total, std::max<int64_t>(0, readableStart - rawStart));
    plan.DataBytes = std::max<int64_t>(0, dataEnd - dataStart);
    if (plan.DataBytes > 0) {
        plan.FirstSector = static_cast<int32_t>(FloorDiv(dataStart, SectorBytes));
        plan.EndSector = static_cast<int32_t>(FloorDiv(dataEnd + SectorBytes - 1, SectorBytes));
        plan.SkipBytes = dataStart - plan.FirstSector * SectorBytes;
    } else {
        plan.LeadingZeroBytes = total;  // nothing readable: the whole range is silence
    }
    plan.TrailingZeroBytes = total - plan.LeadingZeroBytes - plan.DataBytes;
    return plan;
}

TOffsetCorrectedReader::TOffsetCorrectedReader(const TReadOffsetPlan& plan, Fetch fetch, int32_t rawChunkBytes)
    : plan_(plan),
      fetch_(std::move(fetch)),
      raw_(static_cast<std::size_t>(rawChunkBytes)),
      skipLeft_(plan.SkipBytes),
      leadingLeft_(plan.LeadingZeroBytes),
      dataLeft_(plan.DataBytes),
      trailingLeft_(plan.TrailingZeroBytes) {}

int32_t TOffsetCorrectedReader::Next(uint8_t* out, int32_t capacity) {
    int32_t filled = 0;
    auto zeros = [&](int64_t& left) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(left, capacity - filled));
        std::memset(out + filled, 0, static_cast<std::size_t>(count));
        filled += count;
        left -= count;
    };
    zeros(leadingLeft_);
    while (filled < capacity && dataLeft_ > 0) {
        if (rawStart_ == rawEnd_) {
            // What was read so far goes out before the next read, which may fail.
            if (filled > 0) break;
            rawStart_ = 0;
            rawEnd_ = fetch_(raw_.data(), static_cast<int32_t>(raw_.size()));
            if (rawEnd_ <= 0) {
                // The reader ended early: what is missing of the range is not audio to pass on.
                rawEnd_ = 0;
                dataLeft_ = 0;
                trailingLeft_ = 0;
                break;
            }
        }
        const auto skipped = static_cast<int32_t>(std::min<int64_t>(skipLeft_, rawEnd_ - rawStart_));
        rawStart_ += skipped;
        skipLeft_ -= skipped;
        const auto count =
            static_cast<int32_t>(std::min<int64_t>({dataLeft_, rawEnd_ - rawStart_, capacity - filled}));
        std::memcpy(out + filled, raw_.data() + rawStart_, static_cast<std::size_t>(count));
        rawStart_ += count;
        filled += count;
        dataLeft_ -= count;
    }
    if (dataLeft_ == 0) zeros(trailingLeft_);
    return filled;
}
