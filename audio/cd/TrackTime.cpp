#include "cd/TrackTime.h"

#include <cstdio>

std::string TrackTimeText(int32_t track, uint32_t packed) {
    char text[32];
    std::snprintf(text, sizeof text, "[%d] - %u:%02u", track, TrackTimeMinutes(packed), TrackTimeSeconds(packed));
    return text;
}
