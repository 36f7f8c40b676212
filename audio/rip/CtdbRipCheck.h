// The CUETools database's part in a disc rip (DiscRip.h): the disc's lookup
// on a worker beside AccurateRip's, the database's checksums taken from the
// audio as it is read (no pass of its own), the disc's audio kept in a spool
// beside the output while the rip runs, and at the end the rating of every
// track and, when a track is not confirmed and an entry with parity matches
// the disc, the repair of the spooled audio, accepted only when the repaired
// disc's CRC is the entry's.
//
// The spool holds the whole disc's audio, not only the damaged tracks':
// every column of the parity runs through the whole disc, so the repair's
// syndromes need all of it. Syndromes are taken only when a repair is tried,
// in one pass over the spool.
//
// Threads. Sink and the constructor on the owner's thread before the rip
// starts; the sinks on the reading thread; Finish and everything after on
// the owner's thread once the rip has ended.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cdrip.h"
#include "rip/PcmSpool.h"
#include "rip/RipSession.h"
#include "verify/CtdbConfidence.h"
#include "verify/CtdbRipChecksums.h"
#include "verify/RipVerification.h"

// The database's view of a table of contents as the CD input hands it out.
verify::CtdbToc CtdbTocFromEntries(const std::vector<CR_TOCENTRY>& entries);

class TCtdbRipCheck {
public:
    // Asks the database for the disc when the options have it on and the
    // disc is long enough to be checked; spools into `folder` when a repair
    // may be wanted.
    TCtdbRipCheck(const std::vector<CR_TOCENTRY>& toc, const verify::VerificationOptions& options,
                  const std::filesystem::path& folder);
    // The same for a disc known by its database TOC (an earlier rip's, from its log).
    TCtdbRipCheck(verify::CtdbToc toc, const verify::VerificationOptions& options, const std::filesystem::path& folder);
    TCtdbRipCheck(const TCtdbRipCheck&) = delete;
    TCtdbRipCheck& operator=(const TCtdbRipCheck&) = delete;
    // Waits for the lookup.
    ~TCtdbRipCheck();

    bool On() const noexcept { return on_; }

    // For the copy read of the sectors from `readFirst` on, of which
    // `track` are an audio track's own (INDEX 01 to the next track's):
    // every byte goes to the spool at its sector's place, the track's to the
    // database's checksums. `stretch` names the read for Stretch. Null when
    // the database is off.
    TPcmSink Sink(std::size_t stretch, int32_t readFirst, TSectorRange track);

    // Where the read named `stretch` lies in the spool: its first byte and
    // how many were read.
    struct TStretch {
        int64_t first = 0;
        int64_t bytes = 0;
    };
    std::optional<TStretch> Stretch(std::size_t stretch) const;

    // Once the rip has ended: the database's answer, the rating of the rip,
    // and with the options' repair a repair of the spooled audio when a
    // track is not confirmed. `repairing` is called as the repair begins
    // (it fetches parity, which may take seconds); once `stop` turns true
    // the parity's download ends and no repair is made.
    void Finish(const std::atomic<bool>* stop = nullptr, const std::function<void()>& repairing = {});

    // The disc's rating; nothing when the database was off or could not
    // rate the rip (Note says why).
    const std::optional<verify::CtdbDiscConfidence>& Rating() const noexcept { return rating_; }
    const std::string& Note() const noexcept { return note_; }
    // The rating of CD track `number`; nothing for a track the database does not rate.
    std::optional<verify::CtdbTrackConfidence> Track(int32_t number) const;
    // The tracks whose spooled audio the repair changed, ascending.
    std::vector<int32_t> RepairedTracks() const;
    // A repaired track whose files could not be written again: the rip
    // still differs there.
    void RepairNotWritten(int32_t number);
    // Why no repair was made, when one was tried; empty otherwise.
    const std::string& RepairNote() const noexcept { return repairNote_; }
    const TPcmSpool* Spool() const noexcept { return spool_.get(); }
    // Removes the spool once the repaired audio is written.
    void DropSpool() noexcept { spool_.reset(); }

private:
    struct TStretchState;

    // The audio index (0 for the first audio track) of CD track `number`.
    std::optional<std::size_t> AudioIndex(int32_t number) const;
    void Repair(const verify::CtdbLookup& lookup, const verify::CtdbDiscChecksums& checksums, const std::atomic<bool>* stop);
    bool ApplyToSpool(const std::vector<verify::CtdbFix>& fixes);
    void MarkRepaired(const verify::CtdbLookup& lookup, const verify::CtdbDiscChecksums& checksums,
                      std::size_t entry, const verify::CtdbRepair& repair);

    verify::VerificationOptions options_;
    verify::CtdbToc toc_;
    std::vector<int32_t> audioNumbers_;  // the CD track number of each audio track
    bool on_ = false;
    std::unique_ptr<verify::CtdbRipChecksums> checksums_;
    std::unique_ptr<TPcmSpool> spool_;
    // Cleared once the lookup has shown that no entry has parity: the rest
    // of the read is not spooled.
    std::shared_ptr<std::atomic<bool>> spooling_ = std::make_shared<std::atomic<bool>>(true);
    std::map<std::size_t, std::shared_ptr<TStretchState>> stretches_;
    std::future<verify::CtdbLookup> lookup_;
    std::optional<verify::CtdbDiscConfidence> rating_;
    std::string note_;
    std::string repairNote_;
};
