#include "readers/InputCrc32.h"

#include <array>
#include <vector>

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t crc = b;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
        table[b] = crc;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t ContinueCrc32(uint32_t crc, const void* data, std::size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    crc ^= 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) crc = (crc >> 8) ^ kTable[(crc ^ bytes[i]) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

uint32_t InputCrc32(TACSInput& input) {
    input.Init();
    uint32_t crc = 0;
    try {
        std::vector<char> buffer(1 << 16);
        for (int32_t got; (got = input.ReadData(buffer.data(), int32_t(buffer.size()))) > 0;)
            crc = ContinueCrc32(crc, buffer.data(), std::size_t(got));
    } catch (...) {
        input.Reset();
        throw;
    }
    input.Flush();
    return crc;
}
