// The verification of a whole-disc rip: the one stream of the disc's audio,
// as the file receives it, handed to each track's checksum pass in turn, so
// that every track is checked as if it had been ripped on its own (from its
// INDEX 01 to the next track's). Audio before the first track's INDEX 01 is
// no track's. Each track gets its own checksummer, as a track of a per-track
// rip does, recorded in the verification as soon as the stream passes the
// track's end (so that its edges can be let go of at once).
//
// Thread-safety: Sink runs on the reading worker and records there; the
// caller leaves the verification alone until the run has ended, then calls
// Finish.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rip/RipDiscStructure.h"
#include "verify/PcmTap.h"
#include "verify/RipVerification.h"

class TWholeDiscChecksums {
public:
    TWholeDiscChecksums(verify::RipVerification& verification, const TRipDiscStructure& disc,
                        const TWholeDiscRange& whole, std::vector<std::string> files);

    // For the tap in front of the whole-disc file's writer; valid while this lives.
    TPcmTap::Sink Sink();
    // Records the track still open, as far as the stream got (of a run that
    // did not reach the end).
    void Finish();

private:
    void Take(const uint8_t* data, std::size_t bytes);
    // Bytes from the start of the stream to `sector`.
    int64_t Offset(int32_t sector) const;
    int64_t TrackEnd(int32_t track) const;
    // Records track_'s checksums and lets go of its checksummer.
    void RecordTrack();

    verify::RipVerification& verification_;
    const TRipDiscStructure& disc_;
    const TWholeDiscRange whole_;
    const std::vector<std::string> files_;  // one a format
    int64_t position_ = 0;  // bytes of the stream taken so far
    int32_t track_ = 0;     // the track being checksummed; 0 before the first
    std::unique_ptr<verify::TrackChecksummer> checksummer_;  // of track_
};
