#include "verify/OffsetDetector.h"

#include <map>

#include "verify/ShiftedChecksums.h"

namespace verify {
namespace {

struct Votes {
    int tracks = 0;
    int confidence = 0;
};

}  // namespace

OffsetDetection DetectReadOffset(const std::vector<DbarChunk>& chunks,
                                 const std::vector<std::optional<SampleWindow>>& windows) {
    OffsetDetection detection;
    std::map<int64_t, Votes> votes;
    for (std::size_t k = 0; k < windows.size(); ++k) {
        if (!windows[k]) continue;
        const Frame450Sums sums = Frame450AtEveryShift(*windows[k]);
        if (sums.sums.empty()) continue;
        std::map<uint32_t, int> wanted;  // checksum → confidence
        for (const DbarChunk& chunk : chunks) {
            if (k < chunk.tracks.size() && chunk.tracks[k].frame450 != 0 && chunk.tracks[k].confidence > 0) {
                wanted[chunk.tracks[k].frame450] += chunk.tracks[k].confidence;
            }
        }
        if (wanted.empty()) continue;
        ++detection.tracksTried;
        for (std::size_t i = 0; i < sums.sums.size(); ++i) {
            const auto match = wanted.find(sums.sums[i]);
            if (match == wanted.end()) continue;
            Votes& vote = votes[sums.firstShift + static_cast<int64_t>(i)];
            ++vote.tracks;
            vote.confidence += match->second;
        }
    }
    for (const auto& [offset, vote] : votes) {
        const bool better = vote.tracks > detection.tracksMatched ||
                            (vote.tracks == detection.tracksMatched && vote.confidence > detection.confidence);
        if (!better) continue;
        detection.found = true;
        detection.offset = offset;
        detection.tracksMatched = vote.tracks;
        detection.confidence = vote.confidence;
    }
    return detection;
}

}  // namespace verify
