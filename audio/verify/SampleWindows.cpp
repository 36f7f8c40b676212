#include "verify/SampleWindows.h"

namespace verify {

std::optional<uint32_t> SampleWindow::At(int64_t position) const {
    if (position < start || position >= start + static_cast<int64_t>(words.size())) return std::nullopt;
    return words[static_cast<std::size_t>(position - start)];
}

std::optional<uint32_t> TrackEdges::At(int64_t position) const {
    if (auto word = head.At(position)) return word;
    if (auto word = tail.At(position)) return word;
    return frame450.At(position);
}

const TrackEdges* DiscSamples::Track(int track) const {
    if (track < 1 || track > TrackCount() || !tracks_[static_cast<std::size_t>(track - 1)]) return nullptr;
    return &*tracks_[static_cast<std::size_t>(track - 1)];
}

std::optional<uint32_t> DiscSamples::At(int track, int64_t position) const {
    // Walk into the neighbours while the position lies outside this track.
    while (true) {
        if (track < 1 || track > TrackCount()) return 0u;
        const TrackEdges* edges = Track(track);
        if (!edges) return std::nullopt;
        if (position < 0) {
            if (track == 1) return 0u;
            const TrackEdges* previous = Track(track - 1);
            if (!previous) return std::nullopt;
            position += previous->samples;
            --track;
        } else if (position >= edges->samples) {
            if (track == TrackCount()) return 0u;
            position -= edges->samples;
            ++track;
        } else {
            return edges->At(position);
        }
    }
}

}  // namespace verify
