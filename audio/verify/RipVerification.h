// Verification of one disc's rip, shared by the application and the command
// line: a checksummer for each track's pass, the recorded checksums, the one
// AccurateRip lookup for the disc, the verdicts, and the rip log's content.
//
// Thread-safety: NewChecksummer on any thread; a checksummer is fed on one
// thread at a time. Record*, Verdicts and Log on one thread at a time while no
// other touches the verification (the caller's, between runs; or the reading
// worker while the caller leaves the verification alone during a run).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cdrip.h"
#include "verify/AccurateRipClient.h"
#include "verify/AccurateRipDiscId.h"
#include "verify/CtdbClient.h"
#include "verify/RipLog.h"
#include "verify/TrackChecksummer.h"

namespace verify {

struct VerificationOptions {
    bool accurateRip = true;
    std::string accurateRipUrl = DefaultAccurateRipUrl;
    // The CUETools database: asked beside AccurateRip, and a track it cannot
    // confirm repaired from its parity unless `ctdbRepair` is off.
    bool ctdb = true;
    std::string ctdbUrl = DefaultCtdbUrl;
    bool ctdbRepair = true;
    std::string userAgent;
};

// The table of contents as the CD input hands it out (tracks, then the lead-out).
DiscToc DiscTocFromEntries(const std::vector<CR_TOCENTRY>& entries);

// The one request for a disc that LookUp makes; any thread (it shares nothing).
AccurateRipLookup LookUpAccurateRip(const AccurateRipDiscId& id, const VerificationOptions& options);

class RipVerification {
public:
    RipVerification(DiscToc toc, VerificationOptions options);
    ~RipVerification();

    // A checksummer for a pass over CD track `track`, which may be fed on any
    // one thread; its result is then recorded: a copy pass's with the names
    // of its files (one a format, the log's `file` first) and where the track
    // lies in them (RipLogTrack's fileOffset, fileHoldsTrack), a test pass's
    // CRC alone.
    std::unique_ptr<TrackChecksummer> NewChecksummer(int track) const;
    void RecordCopy(int track, TrackChecksums sums, const std::vector<std::string>& files,
                    std::optional<int64_t> fileOffset = std::nullopt, bool fileHoldsTrack = true);
    void RecordTest(int track, uint32_t crc32);

    // Asks the database once (a no-op when off or already asked).
    void LookUp();
    // Takes the database's answer asked for elsewhere (LookUpAccurateRip on
    // a worker), so that the caller's thread need not wait for it.
    void UseLookup(AccurateRipLookup lookup);
    // True when Verdicts and Log can answer without asking the database.
    bool VerdictsReady() const { return !options_.accurateRip || !discId_ || lookup_.has_value(); }
    const VerificationOptions& Options() const noexcept { return options_; }
    // The verdict of every copied track, ascending by track number.
    std::map<int, TrackVerdict> Verdicts();
    // The verdict `track` would get with the checksums `sums`, beside the
    // tracks recorded so far; nothing is recorded.
    TrackVerdict VerdictWith(int track, const TrackChecksums& sums);
    bool TestAndCopyDiffer(int track) const;
    const std::optional<AccurateRipDiscId>& DiscId() const noexcept { return discId_; }

    // The log of every copied track, its facts and verdicts filled in.
    RipLogContent Log(const std::string& program, const std::string& date, const std::string& drive,
                      int32_t readOffset, bool testAndCopy);

private:
    struct Track {
        std::optional<TrackChecksums> copy;
        std::optional<uint32_t> testCrc;
        std::vector<std::string> files;
        std::optional<int64_t> fileOffset;
        bool fileHoldsTrack = true;
    };

    int AudioPosition(int track) const;
    // Whether a track may yet be matched at a pressing offset, which needs
    // the samples kept at its edges and its neighbours': only while the
    // database may know the disc.
    bool MayMatchShifted() const;
    // Lets go of the recorded edges once no match can need them, so that
    // what a long disc keeps per track is a few numbers.
    void DropEdgesUnlessNeeded();
    // The recorded copies by audio position (the lookup asked for first).
    std::vector<std::optional<TrackChecksums>> CopiesByPosition();

    DiscToc toc_;
    VerificationOptions options_;
    std::optional<AccurateRipDiscId> discId_;
    std::optional<AccurateRipLookup> lookup_;
    std::map<int, Track> tracks_;
};

}  // namespace verify
