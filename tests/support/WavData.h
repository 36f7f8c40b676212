// The audio of a WAV file as the tests read it back: the bytes of its data
// chunk, wherever the chunk lies (a tagged file has LIST and id3 chunks too).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<char> WavDataChunk(const std::vector<char>& file) {
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = static_cast<uint8_t>(file[at + 4]) | static_cast<uint8_t>(file[at + 5]) << 8 |
                              static_cast<uint8_t>(file[at + 6]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(file[at + 7])) << 24;
        const std::size_t end = std::min(file.size(), at + 8 + size);
        if (std::string(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at) + 4) == "data")
            return {file.begin() + static_cast<std::ptrdiff_t>(at) + 8, file.begin() + static_cast<std::ptrdiff_t>(end)};
        at = end + (size & 1);
    }
    return {};
}
