#include "verify/TrackChecksummer.h"

#include <algorithm>

namespace verify {
namespace {

uint32_t Magnitude(uint16_t raw) {
    const int32_t value = static_cast<int16_t>(raw);
    return static_cast<uint32_t>(value < 0 ? -value : value);
}

}  // namespace

void TrackChecksummer::Add(const uint8_t* data, std::size_t bytes) {
    crc_.Add(data, bytes);
    std::size_t i = 0;
    words_.clear();
    while (partialBytes_ > 0 && i < bytes) {
        partial_[partialBytes_++] = data[i++];
        if (partialBytes_ == 4) {
            words_.push_back(SampleWord(partial_));
            partialBytes_ = 0;
        }
    }
    const std::size_t whole = (bytes - i) / 4;
    const std::size_t first = words_.size();
    words_.resize(first + whole);
    uint32_t* out = words_.data() + first;
    for (std::size_t k = 0; k < whole; ++k, i += 4) out[k] = SampleWord(data + i);
    while (i < bytes) partial_[partialBytes_++] = data[i++];
    AddWords(words_.data(), words_.size());
}

void TrackChecksummer::AddWords(const uint32_t* words, std::size_t count) {
    if (count == 0) return;
    accurateRip_.Add(words, count);
    uint32_t peak = peakMagnitude_, weighted = weightedSum_, plain = plainSum_;
    auto position = static_cast<uint32_t>(position_);
    for (std::size_t k = 0; k < count; ++k) {
        const uint32_t word = words[k];
        peak = std::max({peak, Magnitude(static_cast<uint16_t>(word)), Magnitude(static_cast<uint16_t>(word >> 16))});
        weighted += word * ++position;
        plain += word;
    }
    peakMagnitude_ = peak;
    weightedSum_ = weighted;
    plainSum_ = plain;

    Keep(edges_.head.words, 0, EdgeSamples, words, position_, count);
    Keep(edges_.frame450.words, Frame450WindowStart, Frame450WindowSamples, words, position_, count);
    recent_.insert(recent_.end(), words, words + count);
    if (recent_.size() > 4 * static_cast<std::size_t>(EdgeSamples)) {
        recent_.erase(recent_.begin(), recent_.end() - EdgeSamples);
    }
    position_ += static_cast<int64_t>(count);
}

void TrackChecksummer::Keep(std::vector<uint32_t>& window, int64_t first, int64_t size, const uint32_t* words,
                            int64_t from, std::size_t count) {
    const int64_t begin = std::max(first, from);
    const int64_t end = std::min(first + size, from + static_cast<int64_t>(count));
    if (begin < end) window.insert(window.end(), words + (begin - from), words + (end - from));
}

TrackChecksums TrackChecksummer::Result() const {
    TrackChecksums result;
    result.samples = position_;
    result.crc32 = crc_.Crc();
    result.crc32WithoutNulls = crc_.CrcWithoutNulls();
    const AccurateRipSums sums = accurateRip_.Result();
    result.accurateRipV1 = sums.v1;
    result.accurateRipV2 = sums.v2;
    result.peak = std::min(1.0, peakMagnitude_ / 32767.0);

    result.edges = edges_;
    result.edges.samples = position_;
    result.edges.weightedSum = weightedSum_;
    result.edges.plainSum = plainSum_;
    result.edges.head.start = 0;
    result.edges.frame450.start = Frame450WindowStart;
    const auto tail = std::min<std::size_t>(recent_.size(), EdgeSamples);
    result.edges.tail.start = position_ - static_cast<int64_t>(tail);
    result.edges.tail.words.assign(recent_.end() - static_cast<std::ptrdiff_t>(tail), recent_.end());
    if (result.edges.frame450.Covers(Frame450Position, SamplesPerSector)) {
        result.frame450 = SectorChecksum(&result.edges.frame450.words[MaxShift]);
    }
    return result;
}

}  // namespace verify
