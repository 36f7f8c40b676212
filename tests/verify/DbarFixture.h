// Builds database answers in the dBAR layout (DbarParser.h) for tests.
#pragma once

#include <string>
#include <vector>

#include "verify/AccurateRipDiscId.h"
#include "verify/DbarParser.h"
#include "verify/TrackChecksummer.h"

namespace fixture {

inline void PutU32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

inline std::string Dbar(const std::vector<verify::DbarChunk>& chunks) {
    std::string out;
    for (const verify::DbarChunk& chunk : chunks) {
        out += static_cast<char>(chunk.tracks.size());
        PutU32(out, chunk.id.id1);
        PutU32(out, chunk.id.id2);
        PutU32(out, chunk.id.cddb);
        for (const verify::DbarTrack& track : chunk.tracks) {
            out += static_cast<char>(track.confidence);
            PutU32(out, track.checksum);
            PutU32(out, track.frame450);
        }
    }
    return out;
}

// The AccurateRip ID of a disc of audio tracks only, starting at the sectors
// `starts` (the lead-out's last).
inline verify::AccurateRipDiscId AudioDiscId(const std::vector<int32_t>& starts) {
    verify::DiscToc toc;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) toc.tracks.push_back({int(i + 1), starts[i], true});
    toc.leadOut = starts.back();
    return verify::ComputeAccurateRipDiscId(toc);
}

// What the database holds for such a disc whose whole audio is `image`: a
// chunk of its true AccurateRip v1 checksums with the offset-finding ones
// (confidence 8), then one of its v2 checksums (confidence 4).
inline std::vector<verify::DbarChunk> TrueChunks(const std::vector<char>& image, const std::vector<int32_t>& starts) {
    const verify::AccurateRipDiscId id = AudioDiscId(starts);
    verify::DbarChunk v1{id, {}}, v2{id, {}};
    const std::size_t tracks = starts.size() - 1;
    for (std::size_t k = 0; k < tracks; ++k) {
        verify::TrackChecksummer checksummer({k == 0, k + 1 == tracks});
        checksummer.Add(reinterpret_cast<const uint8_t*>(image.data()) + std::size_t(starts[k]) * 2352,
                        std::size_t(starts[k + 1] - starts[k]) * 2352);
        const verify::TrackChecksums sums = checksummer.Result();
        v1.tracks.push_back({8, sums.accurateRipV1, sums.frame450.value_or(0)});
        v2.tracks.push_back({4, sums.accurateRipV2, 0});
    }
    return {v1, v2};
}

inline std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return bytes;
}

}  // namespace fixture
