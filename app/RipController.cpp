#include "RipController.h"

#include <QLabel>
#include <QStringList>
#include <chrono>

#include "EncoderSettingsPage.h"
#include "RipComponents.h"
#include "RipPage.h"
#include "RipSettingsStore.h"
#include "RunGuarded.h"
#include "SessionRip.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "TrackGrid.h"
#include "UserDialogs.h"
#include "rip/HiddenTrack.h"
#include "rip/RipMessages.h"
#include "rip/RipTrackState.h"
#include "rip/TrackTitle.h"
#include "verify/DriveOffsetStore.h"

namespace {

const QString FinishedText = QStringLiteral("Convert was finished!");
const QString RefusedText = QStringLiteral("Please make sure you had enter output path and stop playing CD");
const QString NoDriveText = QStringLiteral("Please select a driver,");

// Whether a track of `files` (one list a format) is skipped in every format:
// its files exist and stay, so nothing of it is ripped.
bool SkippedInEveryFormat(const std::vector<std::vector<TRipFile>>& files, std::size_t index) {
    for (const std::vector<TRipFile>& format : files)
        if (!format[index].Skip) return false;
    return true;
}

}  // namespace

TRipController::TRipController(TRipComponents& components, TUserDialogs& dialogs, TView view, QObject* parent)
    : QObject(parent), components_(components), dialogs_(dialogs), view_(std::move(view)) {
    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setSingleShot(true);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] {
        timer_.stop();
        RunGuarded(dialogs_, view_.Window, [&] { Step(); });
    });
}

TRipController::~TRipController() { EndSession(); }

// --- Starting ----------------------------------------------------------------

void TRipController::btnConvertCDClick() {
    // A rip that "Stop" ended is finished first: its log is written and the
    // CD input is free again.
    if (session_ && !ended_) session_->StopAndWait();
    EndSession();
    std::unique_ptr<TDiscRip> rip;
    if (!ValidateRip(rip)) {
        Refuse();
        return;
    }
    if (!rip) {
        FinishQueue();
        return;
    }
    StartRip(std::move(rip));
}

void TRipController::Refuse() {
    if (ReadBoolSetting(SettingKey::AutoWizard))
        components_.CDPlayer1.StopPlaying();
    else
        dialogs_.Inform(view_.Window, QStringLiteral("Waring"), RefusedText);
}

bool TRipController::ValidateRip(std::unique_ptr<TDiscRip>& rip) {
    const TTrackGrid& grid = view_.Page->Grid();
    bool titlesPass = grid.rowCount() > 0;
    if (const std::optional<QString> problem = TitleProblem()) {
        dialogs_.Inform(view_.Window, QStringLiteral("Title"), *problem);
        titlesPass = false;
    }
    const bool driveChosen = view_.Page->DriveChosen();
    if (!driveChosen) dialogs_.Inform(view_.Window, QStringLiteral("none Driver"), NoDriveText);
    const QString folder = view_.Page->OutputFolder();
    if (!folder.isEmpty() && titlesPass && driveChosen) return PlanRip(rip);
    // With a drive chosen, any other failed check offers the picker; the
    // user then presses "RipCD" again.
    if (driveChosen) view_.Page->BrowseFolder();
    return false;
}

std::optional<QString> TRipController::TitleProblem() const {
    const TTrackGrid& grid = view_.Page->Grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (IsQueued(row) && ::TitleProblem(grid.Title(row).toStdString())) {
            return QStringLiteral("The title of Track %1 cannot be used as a file name.\r\n"
                                  "Please change the title name: it must not be empty, \".\" or \"..\".")
                .arg(grid.TrackNumberOfRow(row));
        }
    }
    return std::nullopt;
}

bool TRipController::PlanRip(std::unique_ptr<TDiscRip>& rip) {
    if (!AnyRowQueued()) return true;
    const TRipFormat* format = components_.FormatNamed(view_.Page->FormatName());
    if (!format) return false;
    TDiscRipRequest request = Request(*format);
    const std::string key = RipKey(request);
    if (earlier_ && earlierKey_ == key) {
        request.Earlier = earlier_;
        request.LogName = earlierLogName_;
    }
    const bool wholeDisc = request.Settings.Files.WholeDisc;
    const bool stepped = request.Settings.Session.Stepped;
    std::vector<int> tracks;
    for (const TRipTrackRequest& track : request.Tracks) tracks.push_back(track.Track);
    auto planned = std::make_unique<TDiscRip>(
        components_.ReadCDIn, std::move(request),
        TDiscRip::TCallbacks{[this](const TRipSessionEvent& event) { RipEvent(event); },
                             [this](int32_t track, const std::string& result, bool verified) { ShowVerdict(track, result, verified); },
                             [this](const std::string& status) { ShowEndStatus(status); }});
    if (!Planned([&] { planned->Plan(); })) return false;
    if (!planned->Notices().empty()) {
        QStringList notices;
        for (const std::string& notice : planned->Notices()) notices << QString::fromStdString(notice);
        ShowError(notices.join(QLatin1Char(' ')));
    }
    ripKey_ = key;
    ripFolder_ = view_.Page->OutputFolder().toStdString();
    ripTracks_ = std::move(tracks);
    wholeDisc_ = wholeDisc;
    stepped_ = stepped;
    if (!wholeDisc_) {
        TTrackGrid& grid = view_.Page->Grid();
        const std::vector<TRipFile>& files = planned->Files().front();
        for (std::size_t index = 0; index < files.size(); ++index)
            if (SkippedInEveryFormat(planned->Files(), index))
                if (const std::optional<int> row = grid.RowOfTrack(files[index].Track))
                    grid.SetState(*row, TRipTrackState::Skipped);
    }
    if (planned->HasWork()) rip = std::move(planned);
    return true;
}

bool TRipController::Planned(const std::function<void()>& plan) {
    try {
        plan();
        return true;
    } catch (const ETargetExists&) {
        dialogs_.Inform(view_.Window, QStringLiteral("Same file name"), QString::fromUtf8(kSameFileNameText));
    } catch (const ETargetClash& e) {
        dialogs_.Inform(view_.Window, QStringLiteral("Same file name"), QString::fromStdString(e.what()));
    } catch (const ECoverPicture& e) {
        dialogs_.Inform(view_.Window, QStringLiteral("Cover picture"), QString::fromStdString(e.what()));
    } catch (const EACSException& e) {
        // A name that cannot be made safe, or a template that no longer parses.
        dialogs_.Inform(view_.Window, QStringLiteral("Title"), QString::fromStdString(e.what()));
    }
    return false;
}

TDiscRipRequest TRipController::Request(const TRipFormat& chosen) const {
    TDiscRipRequest request;
    TRipSettings& settings = request.Settings;
    settings = LoadRipSettings(chosen, components_.FormatSettings);
    if (ReadBoolSetting(SettingKey::AddId3Album)) settings.Tags.Album = view_.Settings->AlbumText().toStdString();
    // One track encoded at a time into one format goes at the queue's pace.
    settings.Session.Stepped = settings.Session.Jobs <= 1 && settings.Formats.size() == 1 && !settings.Files.WholeDisc;
    request.Folder = view_.Page->OutputFolder().toStdString();
    // What the disc and the lookups say, with what the user typed; nothing
    // when neither found nor typed anything for the disc as a whole (then
    // only the ID3 choices tag, as they always did).
    const bool found = view_.Page->HasDiscMetadata();
    const metadata::DiscMetadata shown = view_.Page->DiscMetadata();
    if (found) request.Found = shown;
    const TTrackGrid& grid = view_.Page->Grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (!IsQueued(row)) continue;
        const int track = grid.TrackNumberOfRow(row);
        const std::string title = grid.Title(row).toStdString();
        // The grid's title is the one tagged (the hidden track is no track of the release).
        const metadata::Text& given = shown.Track(track).title;
        const bool typed = track != kHiddenTrack && (given.value != title || given.source == metadata::Source::User);
        request.Tracks.push_back({track, title, {}, typed});
        if (found && typed) request.Found.TrackForEdit(track).title = {title, metadata::Source::User};
    }
    request.Cover = view_.Page->Cover();
    request.HiddenTrack = view_.Page->HiddenTrack();
    return request;
}

std::string TRipController::RipKey(const TDiscRipRequest& request) const {
    TCDIn& cd = components_.ReadCDIn;
    std::string key = std::to_string(cd.CurrentDrive()) + '|';
    for (const CR_TOCENTRY& entry : cd.TableOfContents()) key += std::to_string(entry.StartSector) + ',';
    const TRipSettings& settings = request.Settings;
    key += '|' + request.Folder.string() + '|' + std::to_string(verify::StoredReadOffset(cd.DriveName()).value_or(0)) +
           '|' + (settings.TestAndCopy ? "T" : "-") + RipReadModeName(settings.ReadMode) +
           (settings.Verification.accurateRip ? "A" + settings.Verification.accurateRipUrl : "-") +
           (settings.Verification.ctdb ? "C" + settings.Verification.ctdbUrl : "-") + '|';
    for (const TRipFormat* format : settings.Formats) key += format->Name + ',';
    return key + (settings.Files.WholeDisc ? "W" : "-");
}

bool TRipController::IsQueued(int row) const {
    const TTrackGrid& grid = view_.Page->Grid();
    // A failed row is ripped again: its file was never completed.
    const TRipTrackState state = grid.State(row);
    return grid.IsTicked(row) && (state == TRipTrackState::Waiting || state == TRipTrackState::Failed);
}

bool TRipController::AnyRowQueued() const {
    for (int row = 0; row < view_.Page->Grid().rowCount(); ++row)
        if (IsQueued(row)) return true;
    return false;
}

void TRipController::StartRip(std::unique_ptr<TDiscRip> rip) {
    stopped_ = false;
    ended_ = false;
    finishing_ = false;
    finishOnEnd_ = false;
    nextIndex_ = 0;
    view_.ErrorLabel->hide();
    view_.SummaryLabel->hide();
    TTrackGrid& grid = view_.Page->Grid();
    for (const int track : ripTracks_)
        if (const std::optional<int> row = grid.RowOfTrack(track)) grid.SetVerification(*row, QString());
    summary_.clear();
    session_ = std::make_unique<TSessionRip>(std::move(rip), [this] { RipEnded(); });
    try {
        session_->Start();
    } catch (const EACSException& e) {
        session_.reset();
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    // The session knows its tracks once started; their events come later, on this thread.
    TDiscRip& started = session_->Rip();
    sessionTracks_ = started.SessionTracks();
    std::vector<int64_t> trackBytes;
    for (std::size_t index = 0; index < sessionTracks_; ++index) trackBytes.push_back(started.TrackBytes(index));
    progress_.Begin(std::move(trackBytes), TRipProgress::TClock::now());
    view_.SetBusy(true);
    ShowProgress();
    view_.ProgressLabel->show();
}

void TRipController::ShowProgress() {
    const auto now = TRipProgress::TClock::now();
    const bool reading = Ripping() && !finishing_;
    view_.ProgressLabel->setText(reading ? progress_.RunningText(now) : progress_.EndText(now));
}

// --- While it runs -----------------------------------------------------------

std::vector<int> TRipController::RowsOfTrack(int track) const {
    // The one file of a whole-disc rip holds every queued row's track.
    const std::vector<int> tracks = wholeDisc_ ? ripTracks_ : std::vector<int>{track};
    std::vector<int> rows;
    for (const int each : tracks)
        if (const std::optional<int> row = view_.Page->Grid().RowOfTrack(each)) rows.push_back(*row);
    return rows;
}

void TRipController::RipEvent(const TRipSessionEvent& event) {
    progress_.Event(event);
    ShowProgress();
    TTrackGrid& grid = view_.Page->Grid();
    const bool moving = event.Kind == TRipSessionEvent::TKind::Progress || event.Kind == TRipSessionEvent::TKind::Testing;
    for (const int row : RowsOfTrack(event.Track)) {
        const int track = grid.TrackNumberOfRow(row);
        const TRipTrackState before = grid.State(row);
        const TRipTrackState after = StateAfter(before, event);
        if (moving) grid.SetProgressValue(row, event.Percent);
        // The row is looked up again: while the grid is sorted by progress it moves.
        const std::optional<int> moved = grid.RowOfTrack(track);
        if (!moved) continue;
        if (stepped_ && after != before && HasBegun(after)) view_.Page->SelectRow(*moved);
        grid.SetState(*moved, after);
    }
    if (event.Kind == TRipSessionEvent::TKind::Failed)
        ShowError(QStringLiteral("Track %1: %2").arg(event.Track).arg(QString::fromStdString(event.Message)));
    // After "Stop" (or a failure, which halts the queue) nothing goes on by itself.
    if (stepped_ && event.Kind == TRipSessionEvent::TKind::Done && !stopped_) {
        nextIndex_ = event.Index + 1;
        timer_.start();
    }
}

void TRipController::ShowVerdict(int track, const std::string& result, bool verified) {
    TTrackGrid& grid = view_.Page->Grid();
    if (const std::optional<int> row = grid.RowOfTrack(track))
        grid.SetVerification(*row, QString::fromStdString(result), verified);
}

void TRipController::Step() {
    if (!session_) return;
    // The window cannot change while busy, but the disc can go: a refusal on
    // the tick leaves the window busy until "Stop".
    if (!view_.Page->DriveChosen() || view_.Page->OutputFolder().isEmpty()) {
        Refuse();
        return;
    }
    if (nextIndex_ < sessionTracks_) {
        session_->Rip().Continue();
        return;
    }
    if (ended_)
        FinishQueue();
    else
        finishOnEnd_ = true;
}

bool TRipController::Ripping() const { return session_ && !ended_; }

// --- The end -----------------------------------------------------------------

void TRipController::RipEnded() {
    // The end runs on the session's worker: the database's parity and a
    // repair may take seconds, and the window stays live meanwhile.
    finishing_ = true;
    ShowProgress();
    session_->Finish([this](const TSessionRip::TFinished& finished) { RipFinished(finished); });
}

void TRipController::ShowEndStatus(const std::string& status) {
    if (finishing_) view_.ProgressLabel->setText(QString::fromStdString(status));
}

void TRipController::RipFinished(const TSessionRip::TFinished& finished) {
    finishing_ = false;
    ended_ = true;
    ShowProgress();
    if (!finished.Error.empty()) ShowError(QString::fromStdString(finished.Error));
    if (finished.Outcome) {
        const TDiscRipOutcome& outcome = *finished.Outcome;
        if (outcome.Log) {
            summary_ = QString::fromStdString(RipVerificationSummary(*outcome.Log));
            view_.SummaryLabel->setText(summary_);
            view_.SummaryLabel->show();
            if (view_.LogWritten)
                view_.LogWritten(QString::fromStdString((ripFolder_ / (outcome.LogName + ".log")).string()));
            // Until the queue finishes, the next rip goes on with this one's log.
            earlier_ = outcome.Log;
            earlierLogName_ = outcome.LogName;
            earlierKey_ = ripKey_;
        }
    }
    if (stopped_) return;
    // One at a time, the last track's tick ends the queue; a failure halts it until "Stop".
    if (!stepped_ || finishOnEnd_) FinishQueue();
}

void TRipController::FinishQueue() {
    earlier_.reset();
    view_.SetBusy(false);
    // The box says how the tracks were verified under its first line.
    const QString text = summary_.isEmpty() ? FinishedText : FinishedText + QLatin1Char('\n') + summary_;
    summary_.clear();
    if (view_.QueueFinished) view_.QueueFinished(text);
    dialogs_.Inform(view_.Window, QStringLiteral("Finished"), text);
    if (ReadBoolSetting(SettingKey::EjectCD)) components_.ReadCDIn.Eject();
}

void TRipController::ShowError(const QString& message) {
    view_.ErrorLabel->setText(message);
    view_.ErrorLabel->show();
}

void TRipController::btnCDStopClick() {
    timer_.stop();
    stopped_ = true;
    if (session_) session_->Stop();
    view_.SetBusy(false);
}

// A player whose device cannot be opened (no drive at all) is playing
// nothing; telling the user so while the program closes would only puzzle.
void TRipController::StopPlayingQuietly() {
    try {
        components_.CDPlayer1.StopPlaying();
    } catch (const EACSException&) {
    }
}

bool TRipController::FormCloseQuery() {
    if (!dialogs_.Ask(view_.Window, QStringLiteral("Close application?"), QStringLiteral("Are you sure?")))
        return false;
    timer_.stop();
    stopped_ = true;
    if (session_) session_->Stop();
    StopPlayingQuietly();
    return true;
}

void TRipController::EndSession() { session_.reset(); }
