// Parses arbitrary cue sheets and lays them out as discs. The parser must
// either refuse a sheet with an error or give a model whose layout tiles the
// disc: segments end to end from 0 to the lead-out, track starts ascending
// and inside it, each track's gap before its start.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "CueLayout.h"
#include "CueSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cue::CueSheet sheet;
    try {
        sheet = cue::ParseCueSheet(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const cue::CueError&) {
        return 0;
    }
    // Files of a few lengths, some shorter than the sheet's times.
    std::vector<int64_t> fileFrames;
    for (std::size_t i = 0; i < sheet.files.size(); ++i) fileFrames.push_back(static_cast<int64_t>((i * 7919) % 90000));
    cue::DiscLayout layout;
    try {
        layout = cue::LayOutDisc(sheet, fileFrames);
    } catch (const cue::CueError&) {
        return 0;
    }
    int64_t next = 0;
    for (const cue::DiscSegment& segment : layout.segments) {
        if (segment.start != next || segment.length <= 0) std::abort();
        if (segment.file >= 0 && segment.fileFrame + segment.length > fileFrames[segment.file]) std::abort();
        next += segment.length;
    }
    if (next != layout.leadOut) std::abort();
    int64_t previous = -1;
    for (const cue::TrackPlacement& track : layout.tracks) {
        if (track.start < previous || track.start > layout.leadOut || track.pregapStart > track.start) std::abort();
        previous = track.start;
    }
    return 0;
}
