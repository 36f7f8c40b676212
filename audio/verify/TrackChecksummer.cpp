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
    while (partialBytes_ > 0 && i < bytes) {
        partial_[partialBytes_++] = data[i++];
        if (partialBytes_ == 4) {
            AddSample(SampleWord(partial_));
            partialBytes_ = 0;
        }
    }
    for (; i + 4 <= bytes; i += 4) AddSample(SampleWord(data + i));
    while (i < bytes) partial_[partialBytes_++] = data[i++];
}

void TrackChecksummer::AddSample(uint32_t word) {
    accurateRip_.Add(word);
    peakMagnitude_ = std::max({peakMagnitude_, Magnitude(static_cast<uint16_t>(word)),
                               Magnitude(static_cast<uint16_t>(word >> 16))});
    ++position_;
    weightedSum_ += word * static_cast<uint32_t>(position_);
    plainSum_ += word;

    if (position_ <= EdgeSamples) edges_.head.words.push_back(word);
    if (position_ > Frame450WindowStart && position_ <= Frame450WindowStart + Frame450WindowSamples) {
        edges_.frame450.words.push_back(word);
    }
    if (tailRing_.size() < static_cast<std::size_t>(EdgeSamples)) {
        tailRing_.push_back(word);
    } else {
        tailRing_[tailNext_] = word;
        if (++tailNext_ == tailRing_.size()) tailNext_ = 0;
    }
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
    result.edges.tail.start = position_ - static_cast<int64_t>(tailRing_.size());
    result.edges.tail.words.assign(tailRing_.begin() + static_cast<std::ptrdiff_t>(tailNext_), tailRing_.end());
    result.edges.tail.words.insert(result.edges.tail.words.end(), tailRing_.begin(),
                                   tailRing_.begin() + static_cast<std::ptrdiff_t>(tailNext_));
    if (result.edges.frame450.Covers(Frame450Position, SamplesPerSector)) {
        result.frame450 = SectorChecksum(&result.edges.frame450.words[MaxShift]);
    }
    return result;
}

}  // namespace verify
