// The rip queue. A press of "RipCD" validates the window, picks the first
// ticked row whose status is "None" or "Failed", points the CD input at that one track
// and runs the writer of the chosen format. The writer's events then drive
// the row's progress and status; a track finished at 100 per cent arms a
// one-second one-shot timer whose tick presses "RipCD" again, until no ticked
// "None" or "Failed" row is left and "Convert was finished!" is shown.
// With Test & Copy each track is first read by the test pass ("Testing"),
// then copied. Every pass is checksummed for the rip's verification
// (RipVerifier.h).
//
// Runs on the GUI thread only; the writers' events reach it through
// TWriterEvents (WriterEvents.h).
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

#include "RipVerifier.h"

class QLabel;
class QWidget;
class TACSFileOut;
class TACSOutput;
class TEncoderSettingsPage;
class TRipComponents;
class TRipPage;
struct TOutputFormat;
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

    // "RipCD" and the timer's tick.
    void btnConvertCDClick();
    // "Stop": ends the running track and returns the window to idle.
    void btnCDStopClick();
    // Asks "Are you sure?"; on Yes stops the running track and CD playback.
    bool FormCloseQuery();

    // The writers' events, on the GUI thread in the order raised.
    void WriterProgress(TACSOutput* writer, int percent);
    void WriterDone(TACSOutput* writer);
    void WriterFailed(TACSOutput* writer, const QString& message);

    QTimer& Timer() { return timer_; }
    int CurrentTrack() const { return currentTrack_; }

private:
    void StopPlayingQuietly();
    bool ValidateRip();
    // The first invalid title among the rows this press would rip, as the
    // message that names its track; nothing when every title can name a file.
    std::optional<QString> TitleProblem() const;
    // The first existing file that a row of this press would overwrite.
    std::optional<QString> ExistingOutputFile() const;
    std::optional<int> NextQueuedRow() const;
    bool IsQueued(int row) const;
    void RipTrack(int track);
    // The read that writes the file (after the test pass, with Test & Copy).
    void StartCopyPass(int track);
    void TestPassDone(int row);
    // The file a row titled `title` is written to in the chosen folder.
    QString OutputPath(const TOutputFormat& format, const QString& title) const;
    // The tags the settings ask for.
    TTagChoice TagChoice() const;
    void ApplyPacing(TACSFileOut& writer);
    // The row of the track `writer` was started for, if the grid still has it.
    std::optional<int> RowOfRun(TACSOutput* writer) const;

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
    // The track each writer was last started for, so that a late event of an
    // earlier run still reaches its own row.
    std::map<TACSOutput*, int> runTrack_;
};
