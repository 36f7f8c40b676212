#include "rip/RipGapMode.h"

std::optional<TRipGapMode> RipGapModeFromName(const std::string& name) {
    for (const TRipGapMode mode : {TRipGapMode::Appended, TRipGapMode::Prepended, TRipGapMode::Omitted})
        if (name == RipGapModeName(mode)) return mode;
    return std::nullopt;
}

const char* RipGapModeName(TRipGapMode mode) {
    switch (mode) {
    case TRipGapMode::Appended: return "appended";
    case TRipGapMode::Prepended: return "prepended";
    case TRipGapMode::Omitted: return "omitted";
    }
    return "appended";
}
