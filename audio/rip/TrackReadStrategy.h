// How a track is read from a drive (not a disc image read directly):
//
// - burst: each sector read once, with C2 where the drive reports it;
// - auto: a burst read, checked against the database; a track it does not
//   prove accurate (in no database, not accurate, or with a failed or
//   C2-flagged sector) is read a second time after the drive's cache is
//   defeated, and the sectors where the two reads differ, or a read failed
//   or carried C2, are read again (cache defeated, with a settled sector on
//   either side that must come back the same, so that a read that slipped is
//   not taken) until TTrackSpool::AgreeingReads clean reads agree; paranoia
//   then reads what is still in doubt;
// - paranoia: full paranoia on every sector.
//
// The reads are kept in a temporary file (TrackSpool.h), so a track of any
// length is read in bounded memory; the re-reads of a run in doubt are read
// in pieces of at most a few seconds.
//
// What no read could settle keeps the likeliest bytes (silence where
// nothing could be read) and is reported with its places: nothing is
// passed on silently, and no unreadable sector fails the track.
//
// Runs on the reading thread, which has the CD input to itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "cd/ACS_CDROM.h"
#include "rip/RipReadMode.h"
#include "verify/TrackReadReport.h"

#include "rip/TrackSpool.h"

// What the database says of a track's audio.
enum class TTrackProof { Accurate, NotAccurate, Unknown };

struct TStrategyRead {
    std::unique_ptr<TTrackSpool> Audio;  // the range's bytes, the read offset applied
    verify::TrackReadReport Report;
};

struct TStrategySettings {
    TRipReadMode Mode = TRipReadMode::Auto;
    int32_t CacheSectors = -1;  // the drive's probed audio cache; -1 when unknown
    // Where the reads are kept while the track is read (beside the output).
    std::filesystem::path SpoolFolder;
    // Asked between reads; once true the read throws EACSException "Stopped.".
    std::function<bool()> Stopped;
    // Raised on the reading thread as the read goes on: its share done, in
    // percent, rising, below 100 (the burst read takes the first half of an
    // auto read, which a track the database proves ends with).
    std::function<void(int32_t percent)> Progress;
};

class TTrackReadStrategy {
public:
    using TProve = std::function<TTrackProof(const TTrackSpool& audio)>;

    TTrackReadStrategy(TCDIn& cd, TStrategySettings settings);

    // Reads the range the CD input is set to; `prove` checks audio against
    // the database. The report counts the drive's reads since its read
    // facts were last reset. Throws EACSException when the drive cannot be read at all.
    TStrategyRead Read(const TProve& prove);

private:
    struct TPass;

    // What one read of a sector returned: its bytes (silence when it
    // failed), and whether it came without C2 flags.
    using TSectorTake = std::function<void(int32_t sector, const uint8_t* bytes, bool clean)>;

    // One read of every sector of `range`, past those that fail, each handed
    // to `take`; a sector of `spool` that failed too often is given up.
    TPass ReadPass(TSectorRange range, TTrackSpool& spool, const TSectorTake& take);
    // Reads far enough from `target` that none of it can come from the
    // drive's cache; nothing when the drive does not cache or the last read
    // was far away.
    void DefeatCache(TSectorRange target);
    // One read of `sector`, for its effect on the cache.
    void ReadElsewhere(int32_t sector);
    // The second pass, the re-reads of what it leaves in doubt, and paranoia.
    void ReadSecurely(TTrackSpool& spool, const TPass& first);
    void RereadInDoubt(TTrackSpool& spool);
    // Reads `run` with lead_ sectors before it and one after; counts its
    // clean reads as votes when those sides came back as settled.
    void RereadRun(TTrackSpool& spool, TSectorRange run);
    // The share of the track's read from `from` to `to` percent is `sectors` long.
    void BeginStage(int32_t from, int32_t to, int64_t sectors);
    void Advance(int64_t sectors);
    void ParanoiaForTheRest(TTrackSpool& spool);
    void ReadAllWithParanoia(TTrackSpool& spool);
    // The read facts the drive tallied since they were last reset (the
    // caller resets them before the track's first read).
    verify::TrackReadReport Report(const TTrackSpool& spool, const char* mode, int32_t readsPerSector);
    void CheckStop() const;

    TCDIn& cd_;
    TStrategySettings settings_;
    TSectorRange disc_;
    int32_t lastReadEnd_ = -1;  // the sector after the last one read; -1: none yet
    std::map<int32_t, int> failedReads_;  // by sector
    int32_t lead_ = 1;  // sectors a re-read starts before its run: more after each that slipped
    // The progress: the stage under way, its sectors read, the share last shown.
    int32_t stageFrom_ = 0, stageTo_ = 0;
    int64_t stageSectors_ = 0, stageDone_ = 0;
    int32_t shown_ = -1;
};
