#include "RipPage.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "DarkTheme.h"
#include "RunGuarded.h"
#include "cd/ACS_CDROM.h"
#include "cd/CDPlayer.h"
#include "rip/RipFormat.h"

namespace {

QAction* PlayItem(QToolBar* bar, const char* themeName, QStyle::StandardPixmap fallback,
                  const QString& objectName) {
    QAction* item = bar->addAction(ThemeIcon(themeName, fallback), QString());
    item->setObjectName(objectName);
    // The play items are kept hidden and disabled.
    item->setEnabled(false);
    item->setVisible(false);
    return item;
}

}  // namespace

TRipPage::TRipPage(TCDIn& cdIn, TCDPlayer& player, TUserDialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      cdIn_(cdIn),
      player_(player),
      dialogs_(dialogs),
      cbDrive_(new QComboBox),
      edtDes_(new QLineEdit),
      cbTrack_(new QComboBox),
      grid_(new TTrackGrid),
      toolBarPaly_(nullptr),
      edtTitleName_(new QLineEdit) {
    setObjectName(QStringLiteral("mTabCD"));

    auto* trackGroup = new QGroupBox(QStringLiteral("Track"));
    auto* trackLayout = new QVBoxLayout(trackGroup);
    trackLayout->setContentsMargins(4, 4, 4, 4);
    trackLayout->addWidget(grid_);

    toolBarPaly_ = BuildLowerToolbar();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(BuildDriveGroup());
    layout->addWidget(BuildHeaderBand());
    layout->addWidget(trackGroup, 1);
    layout->addWidget(toolBarPaly_);

    connect(cbDrive_, &QComboBox::activated, this,
            [this](int index) { RunGuarded(dialogs_, this, [&] { SelectDrive(index); }); });
    connect(cbTrack_, &QComboBox::currentIndexChanged, this, &TRipPage::FormatChanged);
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { RowClicked(row); });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int) { RowSelected(row); });
}

QWidget* TRipPage::BuildDriveGroup() {
    auto* group = new QGroupBox(QStringLiteral("Drive and Rip"));
    group->setFixedHeight(89);

    cbDrive_->setObjectName(QStringLiteral("cbDrive"));
    cbDrive_->setEditable(false);
    cbDrive_->setFixedWidth(407);

    edtDes_->setObjectName(QStringLiteral("edtDes"));
    edtDes_->setFixedWidth(268);
    // The browse button stays usable while the folder text is read-only.
    QAction* browse = edtDes_->addAction(ThemeIcon("folder-open", QStyle::SP_DirOpenIcon),
                                         QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    browse->setToolTip(QStringLiteral("Choose the output folder"));
    connect(browse, &QAction::triggered, this, &TRipPage::BrowseFolder);

    cbTrack_->setObjectName(QStringLiteral("cbTrack"));
    for (const TRipFormat& format : RipFormats()) cbTrack_->addItem(QString::fromStdString(format.Caption));
    cbTrack_->setCurrentIndex(0);  // before the change signal is connected: no listing follows
    cbTrack_->setFixedWidth(70);

    auto* layout = new QGridLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("CD/DVD Drive:")), 0, 0);
    layout->addWidget(cbDrive_, 0, 1, 1, 3, Qt::AlignLeft);
    layout->addWidget(new QLabel(QStringLiteral("Path:")), 1, 0);
    layout->addWidget(edtDes_, 1, 1, Qt::AlignLeft);
    layout->addWidget(new QLabel(QStringLiteral("Rip to:")), 1, 2, Qt::AlignRight);
    layout->addWidget(cbTrack_, 1, 3, Qt::AlignLeft);
    layout->setColumnStretch(4, 1);
    return group;
}

QWidget* TRipPage::BuildHeaderBand() {
    auto* band = new QLabel(QStringLiteral("Track List"));
    band->setObjectName(QStringLiteral("lblTrackList"));
    band->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-family: Arial; font-weight: bold; font-size: 16px;"
        " padding: 3px 6px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #5a5f6a, stop:1 #2e3138); border-radius: 2px; }"));
    return band;
}

QToolBar* TRipPage::BuildLowerToolbar() {
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("ToolBarPaly"));
    bar->setFixedHeight(30);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    PlayItem(bar, "media-eject", QStyle::SP_MediaSeekForward, QStringLiteral("btnEject"));
    QAction* stop = PlayItem(bar, "media-playback-stop", QStyle::SP_MediaStop, QStringLiteral("btnStopPlay"));
    QAction* pause = PlayItem(bar, "media-playback-pause", QStyle::SP_MediaPause, QStringLiteral("btnPause"));
    QAction* play = PlayItem(bar, "media-playback-start", QStyle::SP_MediaPlay, QStringLiteral("btnPlay"));
    QAction* previous = PlayItem(bar, "media-skip-backward", QStyle::SP_MediaSkipBackward,
                                 QStringLiteral("btnPrevious"));
    PlayItem(bar, "media-skip-forward", QStyle::SP_MediaSkipForward, QStringLiteral("btnNext"));
    connect(stop, &QAction::triggered, this, [this] { RunGuarded(dialogs_, this, [&] { player_.StopPlaying(); }); });
    connect(pause, &QAction::triggered, this, [this] { RunGuarded(dialogs_, this, [&] { player_.Pause(); }); });
    connect(play, &QAction::triggered, this, &TRipPage::PlaySelected);
    connect(previous, &QAction::triggered, this, &TRipPage::PlayPrevious);

    QAction* selectAll = bar->addAction(ThemeIcon("edit-select-all", QStyle::SP_DialogApplyButton),
                                        QStringLiteral("Select all"));
    selectAll->setObjectName(QStringLiteral("btnSelectAll"));
    connect(selectAll, &QAction::triggered, grid_, &TTrackGrid::InvertAll);

    QAction* reverse = bar->addAction(ThemeIcon("view-refresh", QStyle::SP_BrowserReload),
                                      QStringLiteral("Reverse select"));
    reverse->setObjectName(QStringLiteral("btnReverSelect"));
    connect(reverse, &QAction::triggered, this, &TRipPage::ReverseSelect);

    bar->addSeparator();
    auto* titleLabel = new QLabel(QStringLiteral("Title: "));
    titleLabel->setObjectName(QStringLiteral("lblTitleName"));
    bar->addWidget(titleLabel);
    edtTitleName_->setObjectName(QStringLiteral("edtTitleName"));
    edtTitleName_->setFixedWidth(140);
    bar->addWidget(edtTitleName_);
    QAction* saveTitle = bar->addAction(ThemeIcon("document-save", QStyle::SP_DialogSaveButton), QString());
    saveTitle->setObjectName(QStringLiteral("btnSaveTitle"));
    saveTitle->setToolTip(QStringLiteral("Save the title"));
    connect(saveTitle, &QAction::triggered, this, &TRipPage::SaveTitle);
    return bar;
}

void TRipPage::FillDriveList() {
    cbDrive_->clear();
    const int count = cdIn_.DriveCount();
    for (int drive = 0; drive < count; ++drive) {
        cdIn_.SetCurrentDrive(drive);
        cbDrive_->addItem(QString::fromStdString(cdIn_.DriveName()));
    }
    cbDrive_->setCurrentIndex(-1);
}

void TRipPage::SelectDrive(int index) {
    if (cbDrive_->currentIndex() != index) cbDrive_->setCurrentIndex(index);
    cdIn_.SetCurrentDrive(index);
    player_.SelectDrive(cdIn_.CurrentDrive());
    ListTracks();
}

void TRipPage::ListTracks() {
    grid_->ClearRows();
    const int count = cdIn_.TrackCount();
    for (int track = 1; track <= count; ++track)
        grid_->AddTrackRow(QString::fromStdString(TrackTimeText(track, cdIn_.TrackTime(track))));
}

void TRipPage::BrowseFolder() {
    const QString folder = dialogs_.PickFolder(window());
    if (!folder.isEmpty()) edtDes_->setText(folder);
}

void TRipPage::SetBusy(bool busy) {
    cbDrive_->setEnabled(!busy);
    cbTrack_->setEnabled(!busy);
    grid_->SetReadOnly(busy);
    toolBarPaly_->setEnabled(!busy);
    edtDes_->setReadOnly(busy);
}

bool TRipPage::DriveChosen() const { return cbDrive_->currentIndex() >= 0; }

QString TRipPage::OutputFolder() const { return edtDes_->text(); }

void TRipPage::SetOutputFolder(const QString& folder) { edtDes_->setText(folder); }

QString TRipPage::FormatName() const { return cbTrack_->currentText(); }

void TRipPage::SelectRow(int row) { grid_->setCurrentCell(row, static_cast<int>(TrackColumn::Track)); }

void TRipPage::RowClicked(int row) {
    edtTitleName_->setText(grid_->Title(row));
    titleRow_ = row;
}

void TRipPage::RowSelected(int row) {
    // The grid reports -1 while it is cleared; the last real selection stays.
    if (row < 0) return;
    selectedRow_ = row;
    playTrackNumber_ = row + 1;
}

void TRipPage::SaveTitle() { grid_->SetTitle(titleRow_, edtTitleName_->text()); }

void TRipPage::ReverseSelect() {
    if (selectedRow_ == -1) return;
    grid_->InvertAllBut(selectedRow_);
}

void TRipPage::PlaySelected() {
    RunGuarded(dialogs_, this, [&] { player_.PlayTrack(playTrackNumber_); });
}

void TRipPage::PlayPrevious() {
    playTrackNumber_ = std::max(1, playTrackNumber_ - 1);
    RunGuarded(dialogs_, this, [&] { player_.PlayTrack(playTrackNumber_); });
}
