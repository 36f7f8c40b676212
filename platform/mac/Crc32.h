// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320,
// initial value and final XOR 0xFFFFFFFF); APE frames carry it over their PCM.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ape {

uint32_t Crc32(const void* data, std::size_t count);

}  // namespace ape
