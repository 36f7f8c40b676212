// The packed track time that TCDIn::TrackTime returns, 32 bits:
//   byte 0 minutes, byte 1 seconds (0-59), byte 2 frames (0-74, 1/75 s),
//   byte 3 1 for a data track, 0 for an audio track.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t PackTrackTime(uint32_t minutes, uint32_t seconds, uint32_t frames, bool data) {
    return (minutes & 0xff) | (seconds & 0xff) << 8 | (frames & 0xff) << 16 | (data ? 1u : 0u) << 24;
}
constexpr uint32_t TrackTimeMinutes(uint32_t packed) { return packed & 0xff; }
constexpr uint32_t TrackTimeSeconds(uint32_t packed) { return packed >> 8 & 0xff; }
constexpr uint32_t TrackTimeFrames(uint32_t packed) { return packed >> 16 & 0xff; }
constexpr bool IsDataTrackTime(uint32_t packed) { return (packed >> 24 & 0xff) == 1; }

// The time column of a track row: "[1] - 3:05", "[12] - 12:34".
std::string TrackTimeText(int32_t track, uint32_t packed);
