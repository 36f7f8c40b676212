// Reading consecutive audio sectors of a disc, from an image or a drive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CdioHandles.h"

constexpr int32_t SectorBytes = 2352;

class TSectorReader {
public:
    virtual ~TSectorReader() = default;
    // Reads sectors [first, first + count) into `out`; returns how many were
    // read before the first sector that could not be read.
    virtual int32_t Read(int32_t first, int32_t count, uint8_t* out) = 0;
};

// Reads a physical drive through libcdio-paranoia with full paranoia, from
// `first` on; null when paranoia cannot open the drive.
std::unique_ptr<TSectorReader> MakeParanoiaReader(CdIo_t* cdio, int32_t first);
