// Test signals for the APE codec: the reference vectors' generator and a few
// extreme shapes, as interleaved 16-bit little-endian PCM.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Md5.h"
#include "support/FileBytes.h"

namespace apetest {

// The mono input of the format notes' published predictor vectors.
inline const std::vector<int32_t> kMono = {0,   120, 250,  370,  460,  500,  480,  410,
                                           290, 140, -20, -180, -320, -430, -490, -500};

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    return ReadFileBytes<std::vector<uint8_t>>(path);
}

inline void PutSample(std::vector<uint8_t>& pcm, int32_t value) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(value));
    pcm.push_back(static_cast<uint8_t>(v));
    pcm.push_back(static_cast<uint8_t>(v >> 8));
}

inline std::vector<uint8_t> Samples(const std::vector<int32_t>& values) {
    std::vector<uint8_t> pcm;
    for (int32_t v : values) PutSample(pcm, v);
    return pcm;
}

// Interleaves two channels of equal length.
inline std::vector<uint8_t> Stereo(const std::vector<int32_t>& ch0, const std::vector<int32_t>& ch1) {
    std::vector<uint8_t> pcm;
    for (std::size_t i = 0; i < ch0.size(); ++i) {
        PutSample(pcm, ch0[i]);
        PutSample(pcm, ch1[i]);
    }
    return pcm;
}

// Triangle waves plus LCG noise: the generator of the long reference vectors.
inline std::vector<uint8_t> TriangleNoise(uint32_t blocks, int channels) {
    uint64_t state = 1;
    auto noise = [&] {
        state = (1103515245 * state + 12345) % (1ull << 31);
        return int32_t((state >> 16) % 2001) - 1000;
    };
    auto tri = [](uint32_t i) {
        const int32_t t = int32_t(i % 200);
        return (t < 100 ? t : 200 - t) * 300 - 15000;
    };
    std::vector<uint8_t> pcm;
    pcm.reserve(std::size_t(blocks) * channels * 2);
    for (uint32_t i = 0; i < blocks; ++i) {
        PutSample(pcm, tri(i) + noise());
        if (channels == 2) PutSample(pcm, tri(i + 50) - 3000 + noise());
    }
    return pcm;
}

inline std::string Hex(const uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

inline std::string Md5Hex(const void* data, std::size_t count) {
    ape::TMd5 md5;
    md5.Update(data, count);
    const auto digest = md5.Final();
    return Hex(digest.data(), digest.size());
}

}  // namespace apetest
