// The rip queue. A press of "RipCD" validates the window and plans the file
// of every ticked row whose status is "None" or "Failed" (naming template,
// safe names, the existing-file policy, tags from the album fields and the
// titles found; see rip/RipPlan.h) before anything is read. It then picks
// the first such row, points the CD input at that one track and runs the
// writer of the chosen format into the file's temporary name. The writer's
// events then drive the row's progress and status; a track finished at 100
// per cent is tagged and renamed, and arms a one-second one-shot timer whose
// tick rips the next row of the plan, until none is left: then the playlist,
// the cover and (when chosen) the cue sheet are written beside the files and
// "Convert was finished!" is shown. Each file holds its track with the gap
// where the options put it (the read then covers both the track and the
// file, and the checksums see only the track); the hidden track (track 0) is
// read from the sectors before track 1 and not checked; tracks flagged with
// pre-emphasis are de-emphasised when the options say so.
// With Test & Copy each track is first read by the test pass ("Testing"),
// then copied. Every pass is checksummed for the rip's verification
// (RipVerifier.h).
//
// With more than one track at once, formats to write besides the chosen one
// (the options' rip session), or the whole disc in one file, "RipCD" instead
// hands every queued row to one disc rip (rip/DiscRip.h, run through
// SessionRip.h), as the command line rips: the same names, tags, cover,
// playlist and cue sheet; several rows show progress at once, each file is
// written under NAME.EXT.part and renamed once complete, a failed row does
// not stop the others, each copied track shows its AccurateRip result, and
// after the last the rip log is written, its summary shown and "Convert was
// finished!" follows.
//
// Runs on the GUI thread only; the writers' events reach it through
// TWriterEvents (WriterEvents.h), a session's through TSessionRip.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "RipVerifier.h"
#include "rip/RipDiscStructure.h"
#include "rip/DiscRip.h"
#include "rip/RipPlan.h"

class QLabel;
class QWidget;
class TACSFileOut;
class TACSOutput;
class TEncoderSettingsPage;
class TRipComponents;
class TRipPage;
struct TOutputFormat;
struct TRipFormat;
struct TRipSessionEvent;
class TSessionRip;
struct TTagChoice;
class TUserDialogs;

class TRipController : public QObject {
    Q_OBJECT
public:
    // What the controller reads and changes of the main window.
    struct TView {
        QWidget* Window;
        TRipPage* Page;
        TEncoderSettingsPage* Settings;
        QLabel* ErrorLabel;    // the status bar's error label
        QLabel* SummaryLabel;  // the status bar's verification summary
        std::function<void(bool busy)> SetBusy;
    };

    TRipController(TRipComponents& components, TUserDialogs& dialogs, TView view,
                   QObject* parent = nullptr);
    ~TRipController() override;

    // "RipCD".
    void btnConvertCDClick();
    // "Stop": ends the running track and returns the window to idle.
    void btnCDStopClick();
    // Asks "Are you sure?"; on Yes stops the running track and CD playback.
    bool FormCloseQuery();

    // The writers' events, on the GUI thread in the order raised.
    void WriterProgress(TACSOutput* writer, int percent);
    void WriterDone(TACSOutput* writer);
    void WriterFailed(TACSOutput* writer, const QString& message);

    // Stops a running session and waits for its end (before the CD input goes).
    void EndSession();

    QTimer& Timer() { return timer_; }
    int CurrentTrack() const { return currentTrack_; }

private:
    void StopPlayingQuietly();
    // Everything the queue of one press decided before the first read.
    struct TQueuePlan {
        TRipPlan Plan;
        TRipFileChoices Choices;
        const TOutputFormat* Format = nullptr;
        verify::RipLogTitles Titles;  // where the titles came from, for the rip log
        TRipDiscStructure Structure;  // the gaps each file's read is planned from, and the cue sheet's facts
        std::optional<TSectorRange> HiddenTrack;  // the sectors of track 0, when the disc has it
        const TRipFile* FileOf(int track) const;
    };
    // One run of a writer: its track, and whether its file was dealt with.
    struct TRun {
        int Track = 0;
        std::shared_ptr<const TQueuePlan> Plan;
        bool FileHandled = false;
        bool FileHoldsTrack = true;  // false: the file has the track's gap elsewhere
    };

    bool ValidateRip();
    // The first invalid title among the rows this press would rip, as the
    // message that names its track; nothing when every title can name a file.
    std::optional<QString> TitleProblem() const;
    // Plans the files of the queue; shows why and returns false when they
    // cannot be written (an existing file under "refuse", two tracks for one
    // file, a name that cannot be made safe).
    bool PlanQueue();
    // Runs `plan`; shows why and returns false when the files cannot be
    // written (the refusals of RipPlan.h).
    bool Planned(const std::function<void()>& plan);
    std::shared_ptr<TQueuePlan> MakePlan(const TOutputFormat& format) const;
    // The timer's tick: the next row of the plan, or the end of the queue.
    void RipNextQueued();
    void FinishQueue();
    // Whether any ticked row still waits to be ripped, whatever the plan.
    bool AnyRowQueued() const;
    std::optional<int> NextQueuedRow() const;
    bool IsQueued(int row) const;
    void RipTrack(int track);
    // The read that writes the file (after the test pass, with Test & Copy):
    // the track with its gap where the options put it, or the hidden track,
    // de-emphasised when chosen and flagged.
    void StartCopyPass(int track);
    // Points the components at what the copy pass of `track` reads; returns
    // the sectors when not the track's own, and whether the file holds the
    // whole track.
    std::optional<TSectorRange> PrepareCopyRead(int track, bool& fileHoldsTrack);
    // After the last track: the playlist, the cover and the cue sheet beside the files.
    void WriteQueueExtras(const TQueuePlan& plan);
    void TestPassDone(int row);
    // Tags and names the file of a finished run, or keeps a stopped run's
    // file as far as it went; false when that failed (then shown).
    bool HandleRunFile(TRun& run, bool whole);
    void ShowError(const QString& message);
    // The tags the settings ask for.
    TTagChoice TagChoice() const;
    void ApplyPacing(TACSFileOut& writer);
    // The row of the track `writer` was started for, if the grid still has it.
    std::optional<int> RowOfRun(TACSOutput* writer) const;
    // Whether the options ask for a rip session rather than the one-by-one queue.
    bool SessionWanted() const;
    // The request of the queue's tracks, planned as for the queue, with
    // every format the options add to the chosen one.
    TRipPlanRequest PlanRequest(const TOutputFormat& format) const;
    std::vector<const TRipFormat*> SessionFormats(const TRipFormat& chosen) const;
    TDiscRipRequest SessionRequest(const TOutputFormat& chosen) const;
    void StartSession();
    std::vector<int> RowsOfSessionTrack(int track) const;
    void SessionEvent(const TRipSessionEvent& event);
    void SessionVerdict(int track, const std::string& result);
    void SessionEnded();

    TRipComponents& components_;
    TUserDialogs& dialogs_;
    TView view_;
    QTimer timer_;
    TRipVerifier verifier_;
    int currentTrack_ = 0;
    TACSOutput* currentWriter_ = nullptr;
    QString currentFile_;  // the file the current copy pass writes
    // Set by "Stop": a stopped run's done event must not restart the queue.
    bool stopped_ = false;
    std::shared_ptr<const TQueuePlan> plan_;  // the plan of the running queue
    // The run each writer was last started for, so that a late event of an
    // earlier run still reaches its own row and file.
    std::map<TACSOutput*, TRun> runs_;
    std::unique_ptr<TSessionRip> session_;
    std::set<int> sessionStarted_;  // the tracks of the session whose writers started
    std::vector<int> sessionTracks_;  // the queued rows' tracks the session rips
    bool wholeDisc_ = false;          // the session rips them into one file a format
};
