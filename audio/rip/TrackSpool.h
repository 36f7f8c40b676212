// The raw sectors of one track's read from a drive, held while a read
// strategy settles them: each sector's bytes, whether they are settled, and
// the reads of a sector in doubt by what they returned. From it come the
// track's audio as a zero-offset drive would deliver it (the read offset
// applied) and the places of the samples left unsettled.
//
// The bytes live in a temporary file (PcmSpool.h) in the folder given, not
// in memory, so that a track of any length is read in bounded memory; the
// file goes with the spool. Only the reads of sectors in doubt are kept in
// memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "cd/ACS_CDROM.h"
#include "cd/ReadOffset.h"
#include "rip/PcmSpool.h"
#include "verify/TrackReadReport.h"

class TTrackSpool {
public:
    // Reads agreeing with each other that settle a sector.
    static constexpr int AgreeingReads = 2;

    // Throws EACSException when no file can be made in `folder`.
    TTrackSpool(const TReadOffsetPlan& plan, const std::filesystem::path& folder);

    TSectorRange Sectors() const noexcept { return {plan_.FirstSector, plan_.EndSector}; }
    bool Holds(int32_t sector) const noexcept { return sector >= plan_.FirstSector && sector < plan_.EndSector; }
    // The bytes of `count` sectors from `first` (a sector's worth each, in
    // order). Both throw EACSException when the file cannot be written or
    // read (a full disk).
    void Write(int32_t first, int32_t count, const uint8_t* bytes);
    void Read(int32_t first, int32_t count, uint8_t* bytes) const;
    // One sector's bytes.
    std::vector<uint8_t> Bytes(int32_t sector) const;

    bool Settled(int32_t sector) const { return settled_[Index(sector)]; }
    // `bytes` are the sector's: no doubt is left.
    void Settle(int32_t sector, const uint8_t* bytes);
    // The sector's bytes as they are hold no doubt.
    void Settle(int32_t sector);
    // Settles every sector as its bytes are (the database proved them).
    void SettleAll();
    // Forgets what was settled and every vote; the bytes, and what was given up, stay.
    void Unsettle();
    // A clean read of `sector` returned `bytes`; settles it once
    // AgreeingReads clean reads agree. Returns whether it is settled.
    bool Vote(int32_t sector, const uint8_t* bytes);
    // No read will settle `sector` (the drive fails every time): it is not
    // read again, and stays unsettled.
    void GiveUp(int32_t sector) { givenUp_[Index(sector)] = true; }
    // Runs of unsettled sectors, those at most `gap` sectors apart joined;
    // with `toRead`, only those still worth reading.
    std::vector<TSectorRange> UnsettledRuns(int32_t gap, bool toRead = false) const;
    int32_t UnsettledSectors() const;
    // Each unsettled sector keeps the bytes most reads returned.
    void KeepLikeliestBytes();

    // The track's audio: the read offset applied, silence where the
    // offset reaches outside the disc's audio.
    int64_t AudioBytes() const noexcept {
        return plan_.LeadingZeroBytes + plan_.DataBytes + plan_.TrailingZeroBytes;
    }
    // Fills `data` with the audio's bytes [at, at + bytes).
    void ReadAudio(int64_t at, uint8_t* data, std::size_t bytes) const;
    // The audio handed to `sink` in chunks of `chunkBytes` at most, in order.
    void StreamAudio(std::size_t chunkBytes, const std::function<void(const uint8_t* data, std::size_t bytes)>& sink) const;
    // The whole audio at once (for small tracks and tests).
    std::vector<uint8_t> Audio() const;
    // The unsettled samples of the track, in runs, from its INDEX 01.
    std::vector<verify::SuspiciousRange> Suspicious() const;

private:
    struct TVotes {
        std::vector<uint8_t> Bytes;
        int Count = 0;
    };

    std::size_t Index(int32_t sector) const { return static_cast<std::size_t>(sector - plan_.FirstSector); }
    int64_t Position(int32_t sector) const { return static_cast<int64_t>(Index(sector)) * CDSectorBytes; }
    // The track's samples that `sector` holds: [first, end).
    void SampleSpan(int32_t sector, int64_t& first, int64_t& end) const;

    TReadOffsetPlan plan_;
    TPcmSpool file_;
    std::vector<bool> settled_;
    std::vector<bool> givenUp_;
    std::map<int32_t, std::vector<TVotes>> votes_;  // by sector in doubt: each distinct clean read, counted
};
