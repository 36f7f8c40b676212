// The output formats of `lorvane-cli rip`: one entry per format, with the
// options it takes and the function that makes and configures its writer.
// Adding a format is one entry in RipFormats.cpp plus its options.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/ACS_Classes.h"

// Option values given on the command line, by option name without "--".
// A flag (an option without a value) is present with the value "1".
using TRipFormatOptions = std::map<std::string, std::string>;

struct TRipFormatOption {
    std::string Name;       // without "--", e.g. "wav-type"
    std::string ValueHelp;  // e.g. "pcm|adpcm"; empty for a flag
    std::string Help;
};

// What a writer may need to know about the track it is about to write.
struct TRipTrackInfo {
    int32_t Number = 0;
    std::string Title;
};

struct TRipFormat {
    std::string Name;       // lower case, as typed after --format
    std::string Extension;  // with its dot
    std::vector<TRipFormatOption> Options;
    // Makes the writer and applies the options; throws TCliUsageError for a bad
    // option value. Empty while the format's writer is not part of the build.
    std::function<std::unique_ptr<TACSFileOut>(const TRipFormatOptions&)> Make;
    // Optional: per-track settings (tags), called before each track's Run.
    std::function<void(TACSFileOut&, const TRipFormatOptions&, const TRipTrackInfo&)> BeforeTrack;
};

const std::vector<TRipFormat>& RipFormats();
// Finds a format by name, in any letter case; nullptr when there is none.
const TRipFormat* FindRipFormat(std::string_view name);
