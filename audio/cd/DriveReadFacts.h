// What the CD-ripper library tells about a drive's reads and about the drive
// itself, as the audio layer hands it on: how a range was read (sector
// reads, re-reads, C2, failures, paranoia's events, the simulated drive's
// clock) and what a probe found (C2, cache, overread).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// How the drive's sectors are read.
enum class TCDReadMode {
    Paranoia,  // full paranoia on every sector
    Burst,     // each sector once, with C2 where the drive reports it
};

constexpr int ParanoiaEventCount = 16;

// Paranoia's name for event `kind` (0 "read" ... 15 "finished"), as the
// report names it; "" outside 0..15.
const char* ParanoiaEventName(int kind);

struct TDriveReadFacts {
    int32_t SectorReads = 0;    // sector reads made, re-reads included
    int32_t SectorsRead = 0;    // distinct sectors read
    int32_t RereadSectors = 0;  // sectors read more than once
    int32_t C2Sectors = 0;      // sectors with C2 flags in some read
    int32_t FailedReads = 0;    // read commands that failed
    int32_t LostSectors = 0;    // sectors no read could deliver
    std::array<int32_t, ParanoiaEventCount> ParanoiaEvents{};
    // The simulated drive's clock since it was opened, probes included;
    // nothing on a physical drive.
    std::optional<double> DriveSeconds;
};

struct TSectorReadFacts {
    int32_t Reads = 0;
    int32_t C2Reads = 0;
    bool Lost = false;
};

struct TDriveCapabilities {
    std::string Name;  // the drive's identification text
    std::string Vendor;
    std::string Model;
    std::string Firmware;
    bool ReportsC2 = false;
    std::optional<int32_t> CacheSectors;  // nothing: could not be measured
    bool Overreads = false;
    bool Simulated = false;
};

// The probed cache in words: "300 sectors", "none (the drive does not cache
// audio)" or "could not be measured".
std::string DriveCacheText(const std::optional<int32_t>& sectors);
