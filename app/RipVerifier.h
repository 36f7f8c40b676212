// Verification of the window's rips: the checksums of every pass a track's
// audio makes through the tap, the one AccurateRip request for the disc (on
// a worker, so the window never waits for the database), each track's result
// in the grid's AccurateRip column, the disc's summary in the status bar and
// the rip log beside the files.
//
// A rip is the queue's run from its first track until "Convert was
// finished!"; choices changed while it runs count from the next rip. "Stop"
// only pauses it: the summary and the log then cover the tracks ripped so
// far, and the next "RipCD" goes on with the same rip as long as the drive,
// the disc, the output folder and the verification choices are the same;
// otherwise it starts a new one (a paused rip still waiting for the database
// then writes its log when the answer comes).
//
// GUI thread only (the database's answer is handed over by TWorkerJobs).
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WorkerJobs.h"
#include "rip/PcmWindow.h"
#include "verify/RipVerification.h"

class QLabel;
class TCDIn;
class TPcmTap;
class TTrackGrid;

// The status bar's summary of a rip's log: RipSummary, with the reason when
// the database could not be reached.
std::string VerificationSummary(const verify::RipLogContent& log);

class TRipVerifier {
public:
    struct TView {
        TTrackGrid* Grid;
        QLabel* Summary;     // the status bar's verification label
        QLabel* ErrorLabel;  // where a log that cannot be written is reported
    };

    using Pass = verify::RipVerification::Pass;

    TRipVerifier(TCDIn& cd, TPcmTap& tap, TView view);
    ~TRipVerifier();

    // Before a track of the queue is read: goes on with the rip under way, or
    // starts a new one (the drive's stored read offset applied to the CD input
    // and the database asked). Throws when the CD input is still busy.
    void Prepare(const QString& folder);
    // Whether the rip reads each track twice.
    bool TestAndCopy() const;
    // Points the tap's checksums at a pass of `track`; the tap must be idle.
    // With `trackBytes`, the read holds more than the track (its gap moved
    // into or out of the file) and only that window of it is the track's.
    void BeginPass(int track, Pass pass, std::optional<TPcmWindow> trackBytes = std::nullopt);
    // A read that no database knows (the hidden track): nothing is checksummed.
    void BeginUncheckedPass();
    // The test pass begun last read the whole track.
    void TestPassed();
    // The AccurateRip result for the tags of the file the copy pass of
    // `track` has just written; empty when the database has not answered yet.
    std::string CopyResultTag(int track);
    // The copy pass of `track` wrote its whole file, named `fileName`;
    // `fileHoldsTrack` false: the file has the track's gap elsewhere.
    void TrackCopied(int track, const QString& fileName, bool fileHoldsTrack = true);
    // Where the titles of the rip under way came from, for its log.
    void SetTitles(verify::RipLogTitles titles);
    // The queue ended (`finished`) or was stopped: shows the summary and
    // writes the log, at once or when the database has answered.
    void RipEnded(bool finished);

private:
    struct TRun;

    void LookupArrived(int generation, verify::AccurateRipLookup& lookup);
    void ShowVerdicts();
    void Publish();
    // Writes the log of `run`'s tracks (none when it has none) and returns its content.
    verify::RipLogContent WriteLog(const TRun& run);

    TCDIn& cd_;
    TPcmTap& tap_;
    TView view_;
    std::unique_ptr<TRun> run_;
    // Paused rips replaced by a new one before the database answered them.
    std::vector<std::unique_ptr<TRun>> superseded_;
    int generation_ = 0;
    // Last: its destructor waits for a request still running, whose result
    // then finds nothing to reach.
    TWorkerJobs jobs_;
};
