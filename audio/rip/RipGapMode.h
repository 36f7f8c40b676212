// Where the gap before a track (from its INDEX 00 to its INDEX 01) goes when
// tracks are ripped one file each.
#pragma once

#include <optional>
#include <string>

enum class TRipGapMode {
    Appended,   // at the end of the previous track's file (the usual convention)
    Prepended,  // at the start of the track's own file
    Omitted,    // in no file
};

// "appended", "prepended", "omitted"; nothing for another name.
std::optional<TRipGapMode> RipGapModeFromName(const std::string& name);
const char* RipGapModeName(TRipGapMode mode);
