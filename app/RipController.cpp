#include "RipController.h"

#include <QFileInfo>
#include <QLabel>
#include <algorithm>

#include "EncoderSettingsPage.h"
#include "RipComponents.h"
#include "RipPage.h"
#include "RunGuarded.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "rip/RipStep.h"
#include "rip/TrackTitle.h"

namespace {

const QString FinishedText = QStringLiteral("Convert was finished!");
const QString RefusedText = QStringLiteral("Please make sure you had enter output path and stop playing CD");
const QString NoDriveText = QStringLiteral("Please select a driver,");
const QString SameNameText = QStringLiteral(
    "The found same name on the output folder,\r\nPlease change path of output folder or rename "
    "\r\nthe file(just change the title name).");

}  // namespace

TRipController::TRipController(TRipComponents& components, TUserDialogs& dialogs, TView view,
                               QObject* parent)
    : QObject(parent),
      components_(components),
      dialogs_(dialogs),
      view_(std::move(view)),
      verifier_(components_.ReadCDIn, components_.Tap, {&view_.Page->Grid(), view_.SummaryLabel, view_.ErrorLabel}) {
    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setSingleShot(true);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] {
        timer_.stop();
        RunGuarded(dialogs_, view_.Window, [&] { btnConvertCDClick(); });
    });
}

void TRipController::btnConvertCDClick() {
    if (!ValidateRip()) {
        if (ReadBoolSetting(SettingKey::AutoWizard))
            components_.CDPlayer1.StopPlaying();
        else
            dialogs_.Inform(view_.Window, QStringLiteral("Waring"), RefusedText);
        return;
    }
    if (const std::optional<int> row = NextQueuedRow()) {
        view_.Page->SelectRow(*row);
        view_.SetBusy(true);
        RipTrack(view_.Page->Grid().TrackNumberOfRow(*row));
        return;
    }
    view_.SetBusy(false);
    verifier_.RipEnded(true);
    dialogs_.Inform(view_.Window, QStringLiteral("Finished"), FinishedText);
    if (ReadBoolSetting(SettingKey::EjectCD)) components_.ReadCDIn.Eject();
}

bool TRipController::ValidateRip() {
    const TTrackGrid& grid = view_.Page->Grid();
    bool titlesPass = grid.rowCount() > 0;
    if (const std::optional<QString> problem = TitleProblem()) {
        dialogs_.Inform(view_.Window, QStringLiteral("Title"), *problem);
        titlesPass = false;
    }

    const bool driveChosen = view_.Page->DriveChosen();
    if (!driveChosen) dialogs_.Inform(view_.Window, QStringLiteral("none Driver"), NoDriveText);

    const QString folder = view_.Page->OutputFolder();
    if (ReadBoolSetting(SettingKey::RefuseOverwrite) && !folder.isEmpty() && ExistingOutputFile()) {
        dialogs_.Inform(view_.Window, QStringLiteral("Same file name"), SameNameText);
        return false;
    }

    if (!folder.isEmpty() && titlesPass && driveChosen) return true;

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
                                  "Please change the title name: it must not be empty, \".\" or \"..\", "
                                  "and must not contain \"/\".")
                .arg(grid.TrackNumberOfRow(row));
        }
    }
    return std::nullopt;
}

std::optional<QString> TRipController::ExistingOutputFile() const {
    const TOutputFormat* format = components_.FormatNamed(view_.Page->FormatName());
    if (!format) return std::nullopt;
    const TTrackGrid& grid = view_.Page->Grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (!IsQueued(row)) continue;
        const QString path = OutputPath(*format, grid.Title(row));
        if (QFileInfo::exists(path)) return path;
    }
    return std::nullopt;
}

bool TRipController::IsQueued(int row) const {
    const TTrackGrid& grid = view_.Page->Grid();
    // A failed row is ripped again: its file was never completed.
    const QString status = grid.Status(row);
    return grid.IsTicked(row) && (status == RowStatus::None || status == RowStatus::Failed);
}

std::optional<int> TRipController::NextQueuedRow() const {
    for (int row = 0; row < view_.Page->Grid().rowCount(); ++row)
        if (IsQueued(row)) return row;
    return std::nullopt;
}

void TRipController::RipTrack(int track) {
    const QString folder = view_.Page->OutputFolder();
    if (folder.isEmpty() || !components_.FormatNamed(view_.Page->FormatName()) || !view_.Page->Grid().RowOfTrack(track))
        return;
    currentTrack_ = track;
    view_.ErrorLabel->hide();
    verifier_.Prepare(folder);
    if (!verifier_.TestAndCopy()) {
        StartCopyPass(track);
        return;
    }
    verifier_.BeginPass(track, TRipVerifier::Pass::Test);
    TCDIn& cd = components_.ReadCDIn;
    cd.SetStartTrack(track);
    cd.SetEndTrack(track);
    components_.TestPass.Run();
    // As for a writer below: recorded once the run is on.
    currentWriter_ = &components_.TestPass;
    stopped_ = false;
    runTrack_[&components_.TestPass] = track;
}

void TRipController::StartCopyPass(int track) {
    const TOutputFormat* format = components_.FormatNamed(view_.Page->FormatName());
    const std::optional<int> row = view_.Page->Grid().RowOfTrack(track);
    if (!format || !row) return;
    TACSFileOut& writer = *format->Writer;
    const QString title = view_.Page->Grid().Title(*row);
    const QString path = OutputPath(*format, title);

    ApplyPacing(writer);
    verifier_.BeginPass(track, TRipVerifier::Pass::Copy);
    StartRipStep(components_.ReadCDIn, writer,
                 {format->Format, track, title.toStdString(), path.toStdString(), TagChoice()});
    // Recorded only once the run is on: a writer still busy with a stopped
    // run refuses it, and that run's late events must keep their own row.
    // Every event of this run is queued, so it is handled after this point.
    currentWriter_ = &writer;
    currentFile_ = path;
    stopped_ = false;
    runTrack_[&writer] = track;
}

QString TRipController::OutputPath(const TOutputFormat& format, const QString& title) const {
    return QString::fromStdString(
        TrackFilePath(view_.Page->OutputFolder().toStdString(), title.toStdString(), format.Format->Extension));
}

TTagChoice TRipController::TagChoice() const {
    TTagChoice choice;
    choice.Title = ReadBoolSetting(SettingKey::AddId3Title);
    choice.Track = ReadBoolSetting(SettingKey::AddId3Track);
    if (ReadBoolSetting(SettingKey::AddId3Album)) choice.Album = view_.Settings->AlbumText().toStdString();
    return choice;
}

void TRipController::ApplyPacing(TACSFileOut& writer) {
    // While "Auto" is off the writer keeps the pause it had.
    if (!ReadBoolSetting(SettingKey::AutoCPU)) return;
    const QString stored = ReadSetting(SettingKey::CpuInterval);
    int milliseconds = SettingDefault::CpuInterval;
    if (stored != QLatin1String(MissingText)) {
        bool isNumber = false;
        milliseconds = stored.toInt(&isNumber);
        if (!isNumber) throw ESettingsError(("'" + stored + "' is not a valid integer value").toStdString());
    }
    writer.SetDelay(milliseconds);
}

std::optional<int> TRipController::RowOfRun(TACSOutput* writer) const {
    const auto run = runTrack_.find(writer);
    if (run == runTrack_.end()) return std::nullopt;
    return view_.Page->Grid().RowOfTrack(run->second);
}

void TRipController::WriterProgress(TACSOutput* writer, int percent) {
    const std::optional<int> row = RowOfRun(writer);
    if (!row) return;
    TTrackGrid& grid = view_.Page->Grid();
    grid.SetProgressValue(*row, std::max(0, percent));
    // The row is looked up again: while the grid is sorted by progress it moves.
    const QString status = writer == &components_.TestPass ? RowStatus::Testing : RowStatus::Progress;
    if (const std::optional<int> moved = RowOfRun(writer)) grid.SetStatus(*moved, status);
}

void TRipController::WriterDone(TACSOutput* writer) {
    const std::optional<int> row = RowOfRun(writer);
    if (!row) return;
    TTrackGrid& grid = view_.Page->Grid();
    if (grid.ProgressValue(*row) != 100) {
        grid.SetStatus(*row, RowStatus::UserCancel);
        return;
    }
    if (writer == &components_.TestPass) {
        TestPassDone(*row);
        return;
    }
    grid.SetStatus(*row, RowStatus::Done);
    if (writer == currentWriter_) verifier_.TrackCopied(grid.TrackNumberOfRow(*row), QFileInfo(currentFile_).fileName());
    // After "Stop" (or for an earlier writer's late event) the queue stays idle.
    if (writer == currentWriter_ && !stopped_) timer_.start();
}

void TRipController::TestPassDone(int row) {
    TTrackGrid& grid = view_.Page->Grid();
    // Only the current run goes on to its copy; a stopped one copies nothing.
    if (currentWriter_ != &components_.TestPass || stopped_) {
        grid.SetStatus(row, RowStatus::UserCancel);
        return;
    }
    verifier_.TestPassed();
    grid.SetProgressValue(row, 0);
    grid.SetStatus(row, RowStatus::Progress);
    try {
        StartCopyPass(grid.TrackNumberOfRow(row));
    } catch (const std::exception& e) {
        grid.SetStatus(row, RowStatus::Failed);
        view_.SetBusy(false);
        dialogs_.ShowError(view_.Window, QString::fromUtf8(e.what()));
    }
}

void TRipController::WriterFailed(TACSOutput* writer, const QString& message) {
    view_.ErrorLabel->setText(message);
    view_.ErrorLabel->show();
    if (const std::optional<int> row = RowOfRun(writer)) view_.Page->Grid().SetStatus(*row, RowStatus::Failed);
}

void TRipController::btnCDStopClick() {
    timer_.stop();
    stopped_ = true;
    if (currentWriter_) currentWriter_->Stop();
    view_.SetBusy(false);
    verifier_.RipEnded(false);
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
    if (currentWriter_) currentWriter_->Stop();
    StopPlayingQuietly();
    return true;
}
