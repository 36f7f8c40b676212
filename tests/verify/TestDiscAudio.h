// A disc's whole audio in memory, for checking checksums at shifts against
// the plain computation on shifted copies of the audio.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SyntheticDisc.h"
#include "verify/TrackChecksummer.h"

class TDiscAudio {
public:
    // Track start sectors then the lead-out; noise-like samples unless `ramp`
    // asks for the reference's synthetic 7·g / −3·g disc.
    explicit TDiscAudio(std::vector<int64_t> sectors, bool ramp = false) : sectors_(std::move(sectors)) {
        uint64_t state = 0x9E3779B97F4A7C15ull;
        for (int64_t g = 0; g < sectors_.back() * 588; ++g) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            words_.push_back(ramp ? synthetic::Word(g) : static_cast<uint32_t>(state));
        }
    }

    int TrackCount() const { return static_cast<int>(sectors_.size()) - 1; }

    // Track `track`'s samples as a rip shifted by `shift` holds them: disc
    // positions start + shift on, silence outside the disc.
    std::vector<uint32_t> Track(int track, int64_t shift = 0) const {
        std::vector<uint32_t> words;
        for (int64_t g = sectors_[track - 1] * 588; g < sectors_[track] * 588; ++g) {
            const int64_t at = g + shift;
            words.push_back(at >= 0 && at < static_cast<int64_t>(words_.size()) ? words_[at] : 0u);
        }
        return words;
    }

    verify::TrackChecksums Checksums(int track, int64_t shift = 0) const {
        const std::string bytes = synthetic::Bytes(Track(track, shift));
        verify::TrackChecksummer checksummer({track == 1, track == TrackCount()});
        checksummer.Add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return checksummer.Result();
    }

    std::vector<std::optional<verify::TrackChecksums>> AllChecksums(int64_t shift = 0) const {
        std::vector<std::optional<verify::TrackChecksums>> all;
        for (int track = 1; track <= TrackCount(); ++track) all.push_back(Checksums(track, shift));
        return all;
    }

private:
    std::vector<int64_t> sectors_;
    std::vector<uint32_t> words_;
};
