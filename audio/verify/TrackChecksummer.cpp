#include "verify/TrackChecksummer.h"

#include <algorithm>
#include <cstring>

#include "verify/ChecksumKernels.h"

namespace verify {

void TrackChecksummer::Add(const uint8_t* data, std::size_t bytes) {
    crc_.Add(data, bytes);
    // Grown once to a chunk's size and reused, never cleared: clearing and
    // growing again would zero it for every chunk.
    if (words_.size() < bytes / 4 + 1) words_.resize(bytes / 4 + 1);
    std::size_t i = 0;
    std::size_t count = 0;
    if (partialBytes_ > 0) {  // completes the sample the last chunk split
        i = std::min(bytes, sizeof partial_ - partialBytes_);
        std::memcpy(partial_ + partialBytes_, data, i);
        partialBytes_ += i;
        if (partialBytes_ < sizeof partial_) return;
        words_[count++] = SampleWord(partial_);
    }
    const std::size_t whole = (bytes - i) / 4;
    uint32_t* out = words_.data() + count;
    for (std::size_t k = 0; k < whole; ++k, i += 4) out[k] = SampleWord(data + i);
    count += whole;
    partialBytes_ = bytes - i;
    std::memcpy(partial_, data + i, partialBytes_);
    AddWords(words_.data(), count);
}

void TrackChecksummer::AddWords(const uint32_t* words, std::size_t count) {
    if (count == 0) return;
    accurateRip_.Add(words, count);
    const LevelAndSums sums = AddLevelAndSums({peakMagnitude_, weightedSum_, plainSum_}, words, count,
                                              static_cast<uint32_t>(position_));
    peakMagnitude_ = sums.peak;
    weightedSum_ = sums.weighted;
    plainSum_ = sums.plain;

    Keep(edges_.head.words, 0, EdgeSamples, words, position_, count);
    Keep(edges_.frame450.words, Frame450WindowStart, Frame450WindowSamples, words, position_, count);
    KeepRecentWords(recent_, words, count, EdgeSamples);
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
