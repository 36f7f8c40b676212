#include "verify/DbarParser.h"

namespace verify {
namespace {

constexpr std::size_t HeaderBytes = 13;
constexpr std::size_t TrackBytes = 9;

uint32_t ReadU32(std::string_view data, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(data[at + i])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

}  // namespace

std::vector<DbarChunk> ParseDbar(std::string_view data, const AccurateRipDiscId& expected) {
    if (data.empty()) throw DbarError("The AccurateRip answer is empty.");
    std::vector<DbarChunk> chunks;
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t left = data.size() - at;
        const auto trackCount = static_cast<unsigned char>(data[at]);
        if (trackCount == 0) throw DbarError("The AccurateRip answer is damaged: a chunk has no tracks.");
        const std::size_t chunkBytes = HeaderBytes + TrackBytes * trackCount;
        if (left < chunkBytes) {
            throw DbarError("The AccurateRip answer is truncated: chunk " + std::to_string(chunks.size() + 1) +
                            " needs " + std::to_string(chunkBytes) + " bytes, " + std::to_string(left) +
                            " are left.");
        }
        DbarChunk chunk;
        chunk.id.audioTracks = trackCount;
        chunk.id.id1 = ReadU32(data, at + 1);
        chunk.id.id2 = ReadU32(data, at + 5);
        chunk.id.cddb = ReadU32(data, at + 9);
        if (chunk.id != expected) {
            throw DbarError("The AccurateRip answer is for another disc (" + chunk.id.Text() + ", expected " +
                            expected.Text() + ").");
        }
        for (std::size_t k = 0; k < trackCount; ++k) {
            const std::size_t entry = at + HeaderBytes + TrackBytes * k;
            chunk.tracks.push_back({static_cast<unsigned char>(data[entry]), ReadU32(data, entry + 1),
                                    ReadU32(data, entry + 5)});
        }
        chunks.push_back(std::move(chunk));
        at += chunkBytes;
    }
    return chunks;
}

}  // namespace verify
