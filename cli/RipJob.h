// One `lorvane-cli rip`: the tracks of one drive or disc image, ripped one
// after another by one writer from one CD input, as the application does it.
//
// Every file is written under a temporary name in the output folder,
// TITLE.EXT.part, and renamed to TITLE.EXT once the writer has finished it
// completely; a failed or stopped track's temporary file is deleted. So no
// incomplete file is ever left under a final name.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "RipMetadata.h"
#include "RipOptions.h"
#include "rip/RipFiles.h"
#include "cd/ACS_CDROM.h"
#include "dsp/DeemphasisInput.h"
#include "verify/PcmTap.h"
#include "verify/RipVerification.h"
#include "verify/TestPassOutput.h"

// A failure that ends the rip with exit status 1; the message is for the user.
class TRipFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Waits on the caller's thread for the end of a writer's run. Its handlers
// run on the worker; it is bound once and outlives the writer.
class TRipRunWaiter {
public:
    void Bind(TACSOutput& writer);
    void Reset();
    // True once the run has ended (OnDone or OnThreadException).
    bool WaitFor(std::chrono::milliseconds timeout);
    // The failure message, when the run ended with OnThreadException.
    std::optional<std::string> Error();

private:
    void End(std::optional<std::string> error);

    std::mutex mutex_;
    std::condition_variable ended_;
    bool finished_ = false;
    std::optional<std::string> error_;
};

class TRipJob {
public:
    // `writer` comes from the options' format; `progress` is where the bars
    // go, or nullptr for none.
    TRipJob(const TRipOptions& options, std::unique_ptr<TACSFileOut> writer, std::FILE* progress);
    TRipJob(const TRipJob&) = delete;
    TRipJob& operator=(const TRipJob&) = delete;

    // Rips every chosen track and writes the rip log; returns normally only
    // when each file was written completely, else throws TRipFailure or the
    // audio layer's error. Returns whether every track verified: none is
    // "not accurate" and none differs between test and copy.
    bool Run();

private:
    std::vector<int32_t> ChosenTracks();
    int32_t AudioTrackCount();
    // Every file of the queue with its tags, decided before any audio is read.
    std::vector<TRipFile> PlanFiles(const std::vector<int32_t>& tracks, const metadata::DiscMetadata& disc);
    // The title of `track`: the user's, else a found one that can name a
    // file, else TrackN.
    std::string TitleOf(int32_t track, const metadata::DiscMetadata& disc) const;
    void MakeOutputFolder() const;
    void RipTrack(const TRipFile& target);
    // Runs the writer once and waits for its end; returns whether it finished
    // the whole track.
    bool RunWriter(const TRipFile& target);
    // The test pass of Test & Copy: reads the track once, only to checksum it.
    void RunTestPass(const TRipFile& target);
    // Waits for `output`'s run, drawing a bar and passing Ctrl-C on as a stop;
    // returns whether it read the whole track.
    bool WaitForRun(TACSOutput& output, TRipRunWaiter& waiter, const std::string& label);
    void SetUpVerification();
    // Prints the track's verdict; returns whether it verified.
    bool ReportTrack(int32_t track);
    void WriteLog();

    const TRipOptions& options_;
    TDiscTagValues disc_;
    verify::RipLogTitles titles_;  // where the titles came from, for the log
    std::FILE* progress_;
    // Destroyed in reverse order: the writer's worker ends before the input it
    // reads and the waiter its handlers call go away.
    TRipRunWaiter waiter_;
    TRipRunWaiter testWaiter_;
    TCDIn cd_;
    TPcmTap tap_{cd_};  // what the writers read: the CD input, checksummed on its way
    TDeemphasisInput deemphasis_{tap_};  // what the writer reads: the tap, de-emphasised when asked
    std::unique_ptr<verify::RipVerification> verification_;
    std::vector<std::string> finishedFiles_;
    TTestPassOutput testPass_;
    std::unique_ptr<TACSFileOut> writer_;
};
