// Builds database answers in the dBAR layout (DbarParser.h) for tests.
#pragma once

#include <string>
#include <vector>

#include "verify/DbarParser.h"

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
