// Writes CUE/BIN disc images with synthesised, fully deterministic content,
// for the demo disc, the tests and the benchmarks.
//
// Layout of the .bin: raw 2352-byte sectors, one track after another. A
// track's optional pregap is stored in the file (as INDEX 00; silence unless
// it is given a signal) before its INDEX 01, as an exact copy of a disc holds it. The .bin has the base
// name of the .cue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace discimage {

constexpr int32_t SectorBytes = 2352;
constexpr int32_t SectorsPerSecond = 75;

enum class TSignal {
    Silence,
    Tone,       // a sine per channel, 440 Hz left and 660 Hz right, half scale
    Noise,      // uniform 16-bit noise, seeded by the track number
    FullScale,  // a square wave between -32768 and 32767
    Chords,     // a chord progression with note envelopes, music-like
    Data,       // a MODE1/2352 data track
};

struct TDiscTrack {
    TSignal Signal = TSignal::Tone;
    int32_t Sectors = 0;        // from INDEX 01 to the next track's INDEX 00 (or the end)
    int32_t PregapSectors = 0;  // stored before INDEX 01 as INDEX 00
    std::string Title;          // CD-TEXT title; empty for none
    // What the pregap holds: silence, or audio (before track 1: a hidden track).
    TSignal PregapSignal = TSignal::Silence;
    bool PreEmphasis = false;  // FLAGS PRE: mastered with pre-emphasis
};

struct TDiscLayout {
    std::string Title;
    std::string Performer;
    std::vector<TDiscTrack> Tracks;
};

// Writes `cuePath` and the .bin of the same base name beside it; throws
// std::runtime_error naming the file when either cannot be written.
void WriteDiscImage(const std::string& cuePath, const TDiscLayout& disc);

// The path of the .bin that belongs to `cuePath`.
std::string BinPathFor(const std::string& cuePath);

// Sector number of each track's INDEX 01, and after them the end of the disc.
std::vector<int32_t> TrackStartSectors(const TDiscLayout& disc);

// The bytes of sectors [first, first + count) of track `trackNumber` (1-based),
// counted from its INDEX 01; `discSector` is the absolute sector of `first`,
// used by the headers of data sectors.
void SynthesiseSectors(const TDiscTrack& track, int32_t trackNumber, int32_t first, int32_t count,
                       int32_t discSector, char* out);

// The bytes of sectors [first, first + count) of the pregap of track
// `trackNumber`, counted from its INDEX 00.
void SynthesisePregap(const TDiscTrack& track, int32_t trackNumber, int32_t first, int32_t count, char* out);

// Parses a signal name ("silence", "tone", "noise", "fullscale", "chords",
// "data"); throws std::invalid_argument for another.
TSignal SignalFromName(const std::string& name);

}  // namespace discimage
