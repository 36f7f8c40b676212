/*
 * Computes the reflected CRC-32 with slicing-by-eight tables built at compile time. Each step
 * folds eight input bytes into the CRC with eight table lookups, and the last 0 to 7 bytes go
 * through table 0 one at a time. Crc32 is Crc32Continue started from 0.
 */
#include "Crc32.h"

#include <array>

namespace ape {
namespace {

// Slicing by eight: table[k][b] is the CRC of byte b followed by k zero bytes.
using TCrcTables = std::array<std::array<uint32_t, 256>, 8>;

// tables[0] is the bytewise table: for each byte value, eight shift steps, each XORing in the
// reflected polynomial when the bit shifted out is 1.
constexpr TCrcTables MakeTables() {
    TCrcTables tables{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t crc = b;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
        tables[0][b] = crc;
    }
    // Each later table is the one before it extended by one more zero byte: its low byte is
    // shifted out and folded back through table 0.
    for (uint32_t b = 0; b < 256; ++b)
        for (int k = 1; k < 8; ++k)
            tables[k][b] = (tables[k - 1][b] >> 8) ^ tables[0][tables[k - 1][b] & 0xFF];
    return tables;
}

constexpr TCrcTables kTables = MakeTables();

}  // namespace

uint32_t Crc32(const void* data, std::size_t count) { return Crc32Continue(0, data, count); }

uint32_t Crc32Continue(uint32_t previous, const void* data, std::size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // XORing with all-ones undoes the final complement of `previous`, so Crc32Continue(Crc32(a),
    // b) equals the CRC of a followed by b. With `previous` 0 this yields the usual initial value
    // 0xFFFFFFFF.
    uint32_t crc = previous ^ 0xFFFFFFFFu;
    for (; count >= 8; count -= 8, bytes += 8) {
        const uint32_t low = crc ^ (uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                    uint32_t(bytes[3]) << 24);
        const uint32_t high = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 |
                              uint32_t(bytes[7]) << 24;
        // The first byte has seven bytes after it in the group, so it goes through table 7, and
        // the eighth byte goes through table 0.
        crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
              kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
              kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
    }
    for (; count > 0; --count, ++bytes) crc = (crc >> 8) ^ kTables[0][(crc ^ *bytes) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace ape
