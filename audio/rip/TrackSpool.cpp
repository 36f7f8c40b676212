#include "rip/TrackSpool.h"

#include <algorithm>
#include <cstring>

#include "pipeline/EACSException.h"

namespace {

constexpr int64_t BytesPerSample = 4;

}  // namespace

TTrackSpool::TTrackSpool(const TReadOffsetPlan& plan, const std::filesystem::path& folder)
    : plan_(plan), file_(folder), settled_(static_cast<std::size_t>(std::max(0, plan.EndSector - plan.FirstSector)), false),
      givenUp_(settled_.size(), false) {
    if (!file_.Usable()) throw EACSException("The track's reads cannot be kept in a temporary file in " + folder.string());
}

void TTrackSpool::Write(int32_t first, int32_t count, const uint8_t* bytes) {
    file_.Write(Position(first), bytes, static_cast<std::size_t>(count) * CDSectorBytes);
    if (!file_.Usable()) throw EACSException("The track's reads cannot be written to their temporary file (is the disk full?)");
}

void TTrackSpool::Read(int32_t first, int32_t count, uint8_t* bytes) const {
    if (!file_.Read(Position(first), bytes, static_cast<std::size_t>(count) * CDSectorBytes))
        throw EACSException("The track's reads cannot be read back from their temporary file");
}

std::vector<uint8_t> TTrackSpool::Bytes(int32_t sector) const {
    std::vector<uint8_t> bytes(CDSectorBytes);
    Read(sector, 1, bytes.data());
    return bytes;
}

void TTrackSpool::Settle(int32_t sector, const uint8_t* bytes) {
    Write(sector, 1, bytes);
    Settle(sector);
}

void TTrackSpool::Settle(int32_t sector) {
    settled_[Index(sector)] = true;
    votes_.erase(sector);
}

void TTrackSpool::SettleAll() {
    std::fill(settled_.begin(), settled_.end(), true);
    votes_.clear();
}

void TTrackSpool::Unsettle() {
    std::fill(settled_.begin(), settled_.end(), false);
    votes_.clear();
}

bool TTrackSpool::Vote(int32_t sector, const uint8_t* bytes) {
    if (Settled(sector)) return true;
    std::vector<TVotes>& votes = votes_[sector];
    auto same = std::find_if(votes.begin(), votes.end(), [&](const TVotes& vote) {
        return std::memcmp(vote.Bytes.data(), bytes, CDSectorBytes) == 0;
    });
    if (same == votes.end()) same = votes.insert(votes.end(), {{bytes, bytes + CDSectorBytes}, 0});
    if (++same->Count < AgreeingReads) return false;
    Settle(sector, bytes);
    return true;
}

std::vector<TSectorRange> TTrackSpool::UnsettledRuns(int32_t gap, bool toRead) const {
    std::vector<TSectorRange> runs;
    for (int32_t sector = plan_.FirstSector; sector < plan_.EndSector; ++sector) {
        if (Settled(sector) || (toRead && givenUp_[Index(sector)])) continue;
        if (!runs.empty() && sector - runs.back().End <= gap)
            runs.back().End = sector + 1;
        else
            runs.push_back({sector, sector + 1});
    }
    return runs;
}

int32_t TTrackSpool::UnsettledSectors() const {
    return static_cast<int32_t>(std::count(settled_.begin(), settled_.end(), false));
}

void TTrackSpool::KeepLikeliestBytes() {
    for (const auto& [sector, votes] : votes_) {
        if (Settled(sector) || votes.empty()) continue;
        const auto likeliest =
            std::max_element(votes.begin(), votes.end(), [](const TVotes& a, const TVotes& b) { return a.Count < b.Count; });
        Write(sector, 1, likeliest->Bytes.data());
    }
}

void TTrackSpool::ReadAudio(int64_t at, uint8_t* data, std::size_t bytes) const {
    // Byte b of the audio is byte b - LeadingZeroBytes + SkipBytes of what was read, within the data.
    const int64_t end = at + static_cast<int64_t>(bytes);
    const int64_t dataFirst = plan_.LeadingZeroBytes;
    const int64_t dataEnd = dataFirst + plan_.DataBytes;
    const int64_t from = std::clamp(at, dataFirst, dataEnd);
    const int64_t to = std::clamp(end, dataFirst, dataEnd);
    std::memset(data, 0, bytes);
    if (to <= from) return;
    if (!file_.Read(from - dataFirst + plan_.SkipBytes, data + (from - at), static_cast<std::size_t>(to - from)))
        throw EACSException("The track's reads cannot be read back from their temporary file");
}

void TTrackSpool::StreamAudio(std::size_t chunkBytes,
                              const std::function<void(const uint8_t* data, std::size_t bytes)>& sink) const {
    std::vector<uint8_t> chunk(chunkBytes);
    for (int64_t at = 0; at < AudioBytes(); at += static_cast<int64_t>(chunkBytes)) {
        const auto bytes = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(chunkBytes), AudioBytes() - at));
        ReadAudio(at, chunk.data(), bytes);
        sink(chunk.data(), bytes);
    }
}

std::vector<uint8_t> TTrackSpool::Audio() const {
    std::vector<uint8_t> audio(static_cast<std::size_t>(AudioBytes()));
    ReadAudio(0, audio.data(), audio.size());
    return audio;
}

void TTrackSpool::SampleSpan(int32_t sector, int64_t& first, int64_t& end) const {
    // Byte b of what was read lands at LeadingZeroBytes + b - SkipBytes of the track.
    const int64_t dataFirst = plan_.LeadingZeroBytes;
    const int64_t dataEnd = plan_.LeadingZeroBytes + plan_.DataBytes;
    const int64_t at = plan_.LeadingZeroBytes + static_cast<int64_t>(Index(sector)) * CDSectorBytes - plan_.SkipBytes;
    first = std::clamp(at, dataFirst, dataEnd) / BytesPerSample;
    end = std::clamp(at + CDSectorBytes, dataFirst, dataEnd) / BytesPerSample;
}

std::vector<verify::SuspiciousRange> TTrackSpool::Suspicious() const {
    std::vector<verify::SuspiciousRange> ranges;
    for (const TSectorRange& run : UnsettledRuns(0)) {
        int64_t first = 0, end = 0, ignored = 0;
        SampleSpan(run.First, first, ignored);
        SampleSpan(run.End - 1, ignored, end);
        if (end > first) ranges.push_back({first, end - first});
    }
    return ranges;
}
