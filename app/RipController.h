// The rip queue. The grid's ticked rows whose tracks wait ("None") or failed
// are the queue; a press of "RipCD" validates the window and hands them to
// one disc rip (rip/DiscRip.h), which plans every file before anything is
// read (the refusals then show and nothing starts) and then reads, checks,
// encodes, tags and names each track and writes the playlist, the cover, the
// cue sheet and the rip log beside the files. The controller keeps the
// queue's rules, which say which track goes when:
// - With one track encoded at once, one format and a file a track, the rip
//   goes one track at a time: when a track is done, a one-second one-shot
//   timer starts, and its tick lets the rip go on with the next one; after
//   the last, the tick shows "Convert was finished!" (and ejects the disc
//   when chosen). A track that fails halts the queue until "Stop".
// - Otherwise (several tracks at once, formats besides the chosen one, the
//   whole disc in one file) the rip runs to its end by itself, a failed
//   track does not hold back the others, and "Convert was finished!" follows
//   the end.
// "Stop" ends the running track ("User cancel") and returns the window to
// idle; the rows not begun stay queued, and the next "RipCD" goes on with
// them, its log keeping the tracks ripped before. Each of the rip's events
// moves its rows on (RipTrackState.h); each copied track shows its
// AccurateRip result, and the end of the rip the disc's summary.
//
// Runs on the GUI thread only; the rip's events reach it through TSessionRip,
// as do the callbacks of the rip's end, which runs on the session's worker
// ("Checking the CUETools database…" in the progress line meanwhile).
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RipProgress.h"
#include "SessionRip.h"
#include "rip/DiscRip.h"

class QLabel;
class QWidget;
class TEncoderSettingsPage;
class TRipComponents;
class TRipPage;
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
        QLabel* ProgressLabel; // the status bar's line on the whole rip
        std::function<void(bool busy)> SetBusy;
        // A rip wrote its log (its path), or the queue finished (the end box's text).
        std::function<void(const QString& path)> LogWritten;
        std::function<void(const QString& text)> QueueFinished;
    };

    TRipController(TRipComponents& components, TUserDialogs& dialogs, TView view, QObject* parent = nullptr);
    ~TRipController() override;

    // "RipCD".
    void btnConvertCDClick();
    // "Stop": ends the running track and returns the window to idle.
    void btnCDStopClick();
    // Asks "Are you sure?"; on Yes stops the rip and CD playback.
    bool FormCloseQuery();

    // One event of the rip, on the GUI thread in the order raised: it moves
    // the rows of its track on.
    void RipEvent(const TRipSessionEvent& event);

    // Whether a rip's threads are still at work.
    bool Ripping() const;
    // Stops a running rip and waits for its end (before the CD input goes).
    void EndSession();

    QTimer& Timer() { return timer_; }

private:
    // Checks the window and plans the rip of the queued rows (`rip` stays
    // empty when none is queued); shows why and returns false when it cannot start.
    bool ValidateRip(std::unique_ptr<TDiscRip>& rip);
    // Plans the rip of the queued rows; marks the rows whose files all stay.
    bool PlanRip(std::unique_ptr<TDiscRip>& rip);
    // The first invalid title among the queued rows, as the message that
    // names its track; nothing when every title can name a file.
    std::optional<QString> TitleProblem() const;
    // Runs `plan`; shows why and returns false when the files cannot be
    // written (the refusals of RipPlan.h).
    bool Planned(const std::function<void()>& plan);
    bool IsQueued(int row) const;
    bool AnyRowQueued() const;
    TDiscRipRequest Request(const TRipFormat& chosen) const;
    // What makes a rip go on with the one stopped before: the drive, its
    // disc, the folder and every choice its log records.
    std::string RipKey(const TDiscRipRequest& request) const;
    void Refuse();
    void StartRip(std::unique_ptr<TDiscRip> rip);
    // The timer's tick: the next track, or the end of the queue.
    void Step();
    void FinishQueue();
    std::vector<int> RowsOfTrack(int track) const;
    void ShowVerdict(int track, const std::string& result, bool verified);
    void ShowProgress();
    // The session has ended: its Finish goes to the session's worker.
    void RipEnded();
    // While Finish runs: what it is at, in the progress line.
    void ShowEndStatus(const std::string& status);
    // Finish is over: the log, the summary, the queue's next step.
    void RipFinished(const TSessionRip::TFinished& finished);
    void ShowError(const QString& message);
    void StopPlayingQuietly();

    TRipComponents& components_;
    TUserDialogs& dialogs_;
    TView view_;
    QTimer timer_;
    std::vector<int> ripTracks_;   // the queued rows' tracks the rip takes
    bool wholeDisc_ = false;       // the rip writes them into one file a format
    bool stepped_ = false;         // one track at a time, a tick between them
    bool stopped_ = false;         // "Stop" was pressed during this rip
    bool ended_ = false;           // the rip has ended and was finished
    bool finishing_ = false;       // the rip has ended; its Finish runs on the session's worker
    std::size_t sessionTracks_ = 0;  // the session's tracks, known once started
    bool finishOnEnd_ = false;     // the last tick came before the end
    std::size_t nextIndex_ = 0;    // stepped: the rip's next track
    TRipProgress progress_;
    std::filesystem::path ripFolder_;  // where the rip writes its log
    QString summary_;              // the last rip's verification summary, for the end box
    // The log of a rip that "Stop" ended, which the next rip of the same
    // disc, folder and choices goes on with.
    std::optional<verify::RipLogContent> earlier_;
    std::string earlierLogName_;  // the name it was written under
    std::string earlierKey_;
    std::string ripKey_;
    std::unique_ptr<TSessionRip> session_;  // last: its threads end before the rest goes
};
