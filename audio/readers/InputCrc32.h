// The CRC32 of an input's PCM as a ripper's log states it (EAC's "Copy
// CRC"): CRC-32/ISO-HDLC (zlib's crc32) over the interleaved 16-bit
// little-endian samples, no container bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipeline/ACS_Classes.h"

// Continues `crc` (0 to start) over `count` bytes.
uint32_t ContinueCrc32(uint32_t crc, const void* data, std::size_t count);
// Initialises `input`, reads it to its end and flushes it; throws what the
// input throws (after flushing it).
uint32_t InputCrc32(TACSInput& input);
