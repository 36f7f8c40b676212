// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320,
// initial value and final XOR 0xFFFFFFFF); APE frames carry it over their PCM.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ape {

uint32_t Crc32(const void* data, std::size_t count);
// Continues `crc`, the CRC of the bytes before `data` (0 for none), over `count` more bytes.
uint32_t Crc32Continue(uint32_t crc, const void* data, std::size_t count);

}  // namespace ape
