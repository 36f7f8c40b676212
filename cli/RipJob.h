// One `lorvane-cli rip`: the tracks of one drive or disc image, read once in
// their order and encoded several at once into each chosen format (a rip
// session, RipSession.h).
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
#include "rip/RipDiscStructure.h"
#include "rip/RipFiles.h"
#include "rip/RipPlan.h"
#include "cd/ACS_CDROM.h"
#include "RipProgress.h"
#include "rip/RipSession.h"
#include "verify/RipVerification.h"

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
    // `progress` is where the bar goes, or nullptr for none.
    TRipJob(const TRipOptions& options, std::FILE* progress);
    TRipJob(const TRipJob&) = delete;
    TRipJob& operator=(const TRipJob&) = delete;

    // Rips every chosen track into every chosen format, several tracks at
    // once, and writes the rip log. A track that fails does not stop the
    // others (unless --stop-on-error); when any track was not ripped
    // completely it throws TRipFailure with a summary once the others are
    // done. Returns whether every track verified: none is "not accurate" and
    // none differs between test and copy.
    bool Run();

private:
    // What the job keeps of one track of the session.
    struct TTrackState {
        int32_t Track = 0;
        int64_t Bytes = 0;
        int32_t Percent = 0;
        bool Started = false;
        std::string FileName;  // the file the rip log names
        bool HoldsTrack = true;  // false: its file has its gap elsewhere (RipLogTrack::fileHoldsTrack)
        std::unique_ptr<verify::TrackChecksummer> Copy;
        std::unique_ptr<verify::TrackChecksummer> Test;
    };

    std::vector<int32_t> ChosenTracks();
    int32_t AudioTrackCount();
    // Every file of every format (targets[f][i]: format f, chosen track i),
    // with its tags, decided before any audio is read.
    std::vector<std::vector<TRipFile>> PlanFiles(const std::vector<int32_t>& tracks, const metadata::DiscMetadata& disc);
    // What the plan of the files is made from, for every format alike.
    TRipPlanRequest PlanRequest(const std::vector<int32_t>& tracks, const metadata::DiscMetadata& disc);
    // --whole-disc: every audio track into one file a format, with its cue sheet.
    bool RunWholeDisc(const std::vector<int32_t>& tracks, const metadata::DiscMetadata& disc);
    // The title of `track`: the user's, else a found one that can name a
    // file, else TrackN.
    std::string TitleOf(int32_t track, const metadata::DiscMetadata& disc) const;
    void MakeOutputFolder() const;
    void SetUpVerification();
    std::vector<TRipSessionTrack> SessionTracks(const std::vector<std::vector<TRipFile>>& targets);
    TRipSessionFile SessionFile(const TRipFormat& format, const TRipFile& target);
    // Runs the session to its end; returns what was not ripped, one entry a track.
    std::vector<std::string> RunSession(std::vector<TRipSessionTrack> tracks);
    // Returns the summary entry of a track that was not ripped.
    std::optional<std::string> HandleEvent(const TRipSessionEvent& event);
    // Frees a track's checksummers once the reader is done with them.
    static void ReleaseChecksummers(TTrackState& state);
    void UpdateBar();
    // Prints a line on `out` without mixing it into the bar.
    void Say(std::FILE* out, const std::string& line);
    // Prints the track's verdict; returns whether it verified.
    bool ReportTrack(int32_t track);
    void WriteLog();

    const TRipOptions& options_;
    TDiscTagValues disc_;
    TRipDiscStructure structure_;
    std::optional<TSectorRange> hidden_;  // track 0, when chosen
    bool wholeDisc_ = false;  // the session's one track is the whole disc, checked by TWholeDiscChecksums
    verify::RipLogTitles titles_;  // where the titles came from, for the log
    std::FILE* progress_;
    std::optional<TRipProgressBar> bar_;
    bool verified_ = true;
    TCDIn cd_;
    std::unique_ptr<verify::RipVerification> verification_;
    std::vector<TTrackState> states_;
};
