/*
 * Builds and runs the options dialog. The constructor lays out the general, lookup, structure,
 * verification, file and rip-session groups, links the controls to one another and loads every
 * value once through LoadFromStore. Save writes them all back and closes only if nothing threw.
 * Each showing runs ShowDrive, which reloads the read offset and the drive facts only when the
 * window's chosen drive differs from shownDrive_. Offset detection and the drive probe run on
 * jobs_ with their own TCDIn instances and report back through DetectionFinished and
 * ProbeFinished. While either runs, detecting_ or probing_ keeps Save, Cancel and closing
 * unavailable.
 */
#include "OptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>

#include "DiscLookupSettings.h"
#include "DiscStructureOptions.h"
#include "FileNamingSettings.h"
#include "NamingOptions.h"
#include "NamedWidgets.h"
#include "SettingKeys.h"
#include "ServiceUrlSettings.h"
#include "SettingsStore.h"
#include "UserDialogs.h"
#include "VerificationSettings.h"
#include "cd/ACS_CDROM.h"
#include "verify/DriveCapabilityStore.h"
#include "verify/DriveOffsetProbe.h"
#include "verify/DriveOffsetStore.h"
#include "verify/ProgramIdentity.h"
#include "RipSessionGroup.h"

namespace {

// The range offset detection searches; every known drive lies well inside it.
constexpr int OffsetLimit = 3000;

// Reads the disc in `drive` through a CD input of its own (the window's stays
// untouched) and asks the database at `url`; any failure becomes the probe's reason.
verify::DriveOffsetProbe FailedProbe(const std::string& error) {
    // Used as the failure handler of the detection job: a thrown error becomes a probe with only
    // its reason set, so it can be handed on like a result.
    verify::DriveOffsetProbe failed;
    failed.reason = error;
    return failed;
}

// What the drive probe found, in the words `lorvane-cli drive-info` uses.
std::string DriveFactsText(const TDriveCapabilities& drive) {
    // Each flag reads "yes" or "no"; DriveCacheText words the cache size.
    return std::string("C2 error pointers: ") + (drive.ReportsC2 ? "yes" : "no") +
           "; audio cache: " + DriveCacheText(drive.CacheSectors) +
           "; reads the lead-out: " + (drive.Overreads ? "yes" : "no") + ".";
}

// Whether the chosen drive is one (physical or simulated), not an image read directly.
bool HasDriveToProbe(TCDIn& cd) {
    try {
        // Only an empty optional from ReadFacts means there is no drive.
        return cd.ReadFacts().has_value();
    } catch (const std::exception&) {
        return true;  // the probe says what is wrong
    }
}

// The stored address in `field`, the one in use as its placeholder.
void ShowServiceUrl(QLineEdit& field, const char* settingKey, const QString& inUse) {
    field.setText(StoredServiceUrl(settingKey));
    field.setPlaceholderText(inUse);
}

}  // namespace

TfrmOP::TfrmOP(TUserDialogs& dialogs, TOffsetDrive drive, QWidget* parent)
    : QDialog(parent),
      dialogs_(dialogs),
      chkEjectCD_(NamedCheckBox(QStringLiteral("Auto eject CD"), QStringLiteral("chkEjectCD"))),
      chkWizard_(NamedCheckBox(QStringLiteral("Auto wizard"), QStringLiteral("chkWizard"))),
      chkAutoCPU_(NamedCheckBox(QStringLiteral("Auto"), QStringLiteral("chkAutoCPU"))),
      tbCPUage_(new QSlider(Qt::Horizontal)),
      chkOverRide_(NamedCheckBox(QStringLiteral("Don't overlay file when have same name"),
                                 QStringLiteral("chkOverRide"))),
      chkSaveTitle_(NamedCheckBox(QStringLiteral("Save list name"), QStringLiteral("chkSaveTitle"))),
      chkLookUpOnline_(NamedCheckBox(QStringLiteral("Look up discs online"), QStringLiteral("chkLookUpOnline"))),
      edtMusicBrainzUrl_(new QLineEdit),
      edtGnudbUrl_(new QLineEdit),
      edtGnudbEmail_(new QLineEdit),
      edtCoverArtUrl_(new QLineEdit),
      files_(new TNamingOptions(dialogs)),
      structure_(new TDiscStructureOptions),
      chkAccurateRip_(NamedCheckBox(QStringLiteral("Check rips with AccurateRip"), QStringLiteral("chkAccurateRip"))),
      edtAccurateRipUrl_(new QLineEdit),
      chkCtdb_(NamedCheckBox(QStringLiteral("Check and repair rips with the CUETools database"), QStringLiteral("chkCtdb"))),
      edtCtdbUrl_(new QLineEdit),
      chkTestAndCopy_(NamedCheckBox(QStringLiteral("Test && Copy (read every track twice)"),
                                    QStringLiteral("chkTestAndCopy"))),
      cboReadMode_(new QComboBox),
      lblOffsetDrive_(new QLabel),
      lblDriveFacts_(new QLabel),
      spnReadOffset_(new QSpinBox),
      btnDetect_(new QPushButton(QStringLiteral("Detect"))),
      lblDetectResult_(new QLabel),
      btnSave_(new QPushButton(QStringLiteral("Save"))),
      btnCancel_(new QPushButton(QStringLiteral("Cancel"))),
      drive_(std::move(drive)) {
    setObjectName(QStringLiteral("frmOP"));
    setWindowTitle(QStringLiteral("Option"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);

    tbCPUage_->setObjectName(QStringLiteral("tbCPUage"));
    // Three positions. 1 is also the value kept when Auto is checked, because LoadFromStore then
    // never moves the slider.
    tbCPUage_->setRange(1, 3);
    tbCPUage_->setValue(1);
    tbCPUage_->setFixedWidth(179);
    tbCPUage_->setTickPosition(QSlider::TicksBelow);
    // Hidden and disabled, yet still loaded and saved under SaveTitle, so its stored value
    // survives a Save.
    chkSaveTitle_->setEnabled(false);
    chkSaveTitle_->setVisible(false);

    auto* cpuRow = new QHBoxLayout;
    cpuRow->addWidget(new QLabel(QStringLiteral("CPU usage")));
    cpuRow->addWidget(chkAutoCPU_);
    cpuRow->addStretch();

    btnSave_->setObjectName(QStringLiteral("btnSave"));
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave_);
    buttons->addWidget(btnCancel_);

    auto* group = new QGroupBox(QStringLiteral("General option"));
    auto* column = new QVBoxLayout(group);
    column->addWidget(chkEjectCD_);
    column->addWidget(chkWizard_);
    column->addLayout(cpuRow);
    column->addWidget(tbCPUage_);
    column->addWidget(chkOverRide_);
    column->addWidget(chkSaveTitle_);
    column->addStretch();

    edtMusicBrainzUrl_->setObjectName(QStringLiteral("edtMusicBrainzUrl"));
    edtGnudbUrl_->setObjectName(QStringLiteral("edtGnudbUrl"));
    edtGnudbEmail_->setObjectName(QStringLiteral("edtGnudbEmail"));
    edtGnudbEmail_->setPlaceholderText(QStringLiteral("required by gnudb"));
    edtCoverArtUrl_->setObjectName(QStringLiteral("edtCoverArtUrl"));
    auto* lookup = new QGroupBox(QStringLiteral("Disc lookup"));
    auto* lookupForm = new QFormLayout(lookup);
    lookupForm->addRow(chkLookUpOnline_);
    lookupForm->addRow(QStringLiteral("MusicBrainz:"), edtMusicBrainzUrl_);
    lookupForm->addRow(QStringLiteral("gnudb:"), edtGnudbUrl_);
    lookupForm->addRow(QStringLiteral("gnudb e-mail:"), edtGnudbEmail_);
    lookupForm->addRow(QStringLiteral("Cover Art:"), edtCoverArtUrl_);

    // Two columns, so that the dialog fits a small screen.
    auto* left = new QVBoxLayout;
    left->addWidget(group);
    left->addWidget(lookup);
    left->addWidget(structure_);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildVerificationGroup());
    right->addWidget(files_);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    ripSession_ = new TRipSessionGroup;
    layout->addWidget(ripSession_);
    layout->addLayout(buttons);
    // The dialog is held at its layout's size hint and cannot be resized by the user; labels whose
    // text changes make it grow or shrink.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(chkAutoCPU_, &QCheckBox::toggled, this, &TfrmOP::UpdateSliderEnabled);
    // The overwrite protection and the existing-file policy "refuse" are one choice.
    connect(chkOverRide_, &QCheckBox::toggled, this, [this](bool refuse) {
        // Unchecking the box while the policy is Refuse switches the policy to Overwrite. A policy
        // that is already Skip or Rename is kept.
        if (refuse)
            files_->SetExistingPolicy(TExistingFilePolicy::Refuse);
        else if (files_->ExistingPolicy() == TExistingFilePolicy::Refuse)
            files_->SetExistingPolicy(TExistingFilePolicy::Overwrite);
    });
    // The reverse link. It cannot loop: setChecked with the box's current state does not emit
    // toggled, and SetExistingPolicy with the current index does not emit currentIndexChanged.
    connect(files_, &TNamingOptions::ExistingPolicyChanged, this,
            [this](TExistingFilePolicy policy) { chkOverRide_->setChecked(policy == TExistingFilePolicy::Refuse); });
    connect(btnSave_, &QPushButton::clicked, this, &TfrmOP::Save);
    // Cancel and the close button both close without writing.
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDetect_, &QPushButton::clicked, this, &TfrmOP::Detect);
    // These links only follow later toggles. LoadFromStore sets the fields' enabled state itself,
    // because setChecked emits toggled only when the state changes.
    connect(chkAccurateRip_, &QCheckBox::toggled, edtAccurateRipUrl_, &QWidget::setEnabled);
    connect(chkCtdb_, &QCheckBox::toggled, edtCtdbUrl_, &QWidget::setEnabled);

    // Runs after every connection, so the loaded values also drive the links above, such as the
    // overwrite box setting the policy.
    LoadFromStore();
}

QWidget* TfrmOP::BuildVerificationGroup() {
    edtAccurateRipUrl_->setObjectName(QStringLiteral("edtAccurateRipUrl"));
    edtCtdbUrl_->setObjectName(QStringLiteral("edtCtdbUrl"));
    cboReadMode_->setObjectName(QStringLiteral("cboReadMode"));
    cboReadMode_->addItem(QStringLiteral("Auto: once, again only where AccurateRip does not prove it"),
                          QString::fromLatin1(RipReadModeName(TRipReadMode::Auto)));
    cboReadMode_->addItem(QStringLiteral("Paranoia on every sector"),
                          QString::fromLatin1(RipReadModeName(TRipReadMode::Paranoia)));
    cboReadMode_->addItem(QStringLiteral("Burst: once, checked and reported"),
                          QString::fromLatin1(RipReadModeName(TRipReadMode::Burst)));
    lblOffsetDrive_->setObjectName(QStringLiteral("lblOffsetDrive"));
    lblOffsetDrive_->setWordWrap(true);
    lblDriveFacts_->setObjectName(QStringLiteral("lblDriveFacts"));
    lblDriveFacts_->setWordWrap(true);
    spnReadOffset_->setObjectName(QStringLiteral("spnReadOffset"));
    spnReadOffset_->setRange(-OffsetLimit, OffsetLimit);
    spnReadOffset_->setSuffix(QStringLiteral(" samples"));
    btnDetect_->setObjectName(QStringLiteral("btnDetectOffset"));
    lblDetectResult_->setObjectName(QStringLiteral("lblDetectResult"));
    lblDetectResult_->setWordWrap(true);

    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(spnReadOffset_, 1);
    offsetRow->addWidget(btnDetect_);

    auto* group = new QGroupBox(QStringLiteral("Accurate rips"));
    auto* form = new QFormLayout(group);
    form->addRow(chkAccurateRip_);
    form->addRow(QStringLiteral("AccurateRip:"), edtAccurateRipUrl_);
    form->addRow(chkCtdb_);
    form->addRow(QStringLiteral("CUETools database:"), edtCtdbUrl_);
    form->addRow(chkTestAndCopy_);
    form->addRow(QStringLiteral("Read a drive:"), cboReadMode_);
    form->addRow(lblOffsetDrive_);
    form->addRow(offsetRow);
    form->addRow(lblDriveFacts_);
    form->addRow(lblDetectResult_);
    return group;
}

void TfrmOP::showEvent(QShowEvent* event) {
    // Runs on every showing, because the dialog is only hidden between uses and the window's
    // chosen drive may have changed meanwhile.
    QDialog::showEvent(event);
    ShowDrive();
}

void TfrmOP::ShowDrive() {
    try {
        const bool chosen = drive_.DriveChosen();
        const std::string name = chosen ? drive_.Cd->DriveName() : std::string();
        // Only a change of drive reloads the offset, so an edited but unsaved offset survives
        // closing and reopening for the same drive. With no drive chosen, the name is empty and
        // equal to the initial shownDrive_, so nothing reloads.
        if (name != shownDrive_) {
            shownDrive_ = name;
            // A drive with no stored offset shows 0.
            spnReadOffset_->setValue(chosen ? verify::StoredReadOffset(name).value_or(0) : 0);
            lblDetectResult_->clear();
            ShowDriveFacts();
        }
        lblOffsetDrive_->setText(chosen ? QStringLiteral("Read offset of %1:").arg(QString::fromStdString(name))
                                        : QStringLiteral("Read offset: choose a drive first."));
    } catch (const std::exception& e) {
        // An exception from the drive queries is shown, and the labels keep their last text.
        dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    }
    // Outside the try, so the buttons match shownDrive_ even after an error.
    UpdateOffsetEnabled();
}

void TfrmOP::UpdateOffsetEnabled() {
    const bool chosen = !shownDrive_.empty();
    // The offset stays editable during a probe, which never writes it, but not during a detection,
    // whose result overwrites it.
    spnReadOffset_->setEnabled(chosen && !detecting_);
    // Detection also waits for a running rip, which reads the same drive.
    btnDetect_->setEnabled(chosen && !ReadingDrive() && !drive_.Ripping());
    // Save and Cancel are disabled while the drive is read, matching reject, which refuses to
    // close then.
    btnSave_->setEnabled(!ReadingDrive());
    btnCancel_->setEnabled(!ReadingDrive());
}

void TfrmOP::ShowDriveFacts() {
    lblDriveFacts_->clear();
    if (shownDrive_.empty() || probing_) return;  // a probe under way shows its drive's when it ends
    // Stored findings are shown without reading the drive. The worker stores a probe's findings,
    // so later showings of that drive take this path.
    if (const std::optional<TDriveCapabilities> stored = verify::StoredDriveCapabilities(shownDrive_)) {
        lblDriveFacts_->setText(QString::fromStdString(DriveFactsText(*stored)));
        return;
    }
    if (drive_.Ripping()) {
        lblDriveFacts_->setText(QStringLiteral("The drive is probed once the rip is over."));
        return;
    }
    if (!HasDriveToProbe(*drive_.Cd)) {
        lblDriveFacts_->setText(QStringLiteral("A disc image read directly: there is no drive to probe."));
        return;
    }
    // The probe reads the disc (the cache by timed re-reads) through a CD input of its own.
    TCDIn& window = *drive_.Cd;
    // A separate TCDIn on the window's binding, set to the window's current drive, so the worker
    // never touches the window's own input. The shared_ptr captured by the job keeps it alive
    // until the job ends.
    auto cd = std::make_shared<TCDIn>(window.Binding(), window.ProgramFolder());
    cd->SetCurrentDrive(window.CurrentDrive());
    probing_ = true;
    lblDriveFacts_->setText(QStringLiteral("Probing the drive…"));
    UpdateOffsetEnabled();
    // The drive name is copied now, so ProbeFinished can tell whether another drive was chosen
    // before the probe ended.
    const std::string drive = shownDrive_;
    // The worker stores the findings before the result reaches the dialog, so they are kept even
    // if another drive is shown by then. A failure's message goes to the same label as findings
    // would.
    jobs_.Start<std::string>(
        [cd] {
            const TDriveCapabilities found = cd->ProbeDrive();
            verify::StoreDriveCapabilities(found);
            return DriveFactsText(found);
        },
        [this, drive](std::string& text) { ProbeFinished(drive, text); },
        [](const std::string& error) { return "The drive could not be probed: " + error; });
}

void TfrmOP::ProbeFinished(const std::string& drive, const std::string& text) {
    // Cleared first, because ShowDriveFacts returns early while it is set.
    probing_ = false;
    if (drive == shownDrive_)
        lblDriveFacts_->setText(QString::fromStdString(text));
    else
        ShowDriveFacts();  // another drive was chosen meanwhile
    UpdateOffsetEnabled();
}

void TfrmOP::Detect() {
    // Repeats the conditions of the Detect button's enabled state, checked again when the click
    // arrives.
    if (ReadingDrive() || shownDrive_.empty() || drive_.Ripping()) return;
    try {
        TCDIn& window = *drive_.Cd;
        auto cd = std::make_shared<TCDIn>(window.Binding(), window.ProgramFolder());
        cd->SetCurrentDrive(window.CurrentDrive());
        // The address is worked out here from the field's trimmed text. It and cd are copied into
        // the worker lambda, so the worker reads no widget.
        const std::string url = metadata::ServiceUrl(metadata::Service::AccurateRip, {},
                                                     edtAccurateRipUrl_->text().trimmed().toStdString());
        detecting_ = true;
        lblDetectResult_->setText(QStringLiteral("Reading the disc and asking the AccurateRip database…"));
        UpdateOffsetEnabled();
        jobs_.Start<verify::DriveOffsetProbe>(
            [cd, url] { return verify::ProbeDriveOffset(*cd, url, verify::ProgramUserAgent()); },
            [this](verify::DriveOffsetProbe& probe) { DetectionFinished(probe); }, FailedProbe);
    } catch (const std::exception& e) {
        // Reached when setting up the job throws. detecting_ may already be set, so it is reset to
        // enable the controls again.
        detecting_ = false;
        UpdateOffsetEnabled();
        dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    }
}

void TfrmOP::DetectionFinished(const verify::DriveOffsetProbe& probe) {
    detecting_ = false;
    QString text = QString::fromStdString(verify::DescribeProbe(probe));
    if (probe.status == verify::DriveOffsetProbe::Status::Found) {
        // Only a found offset fills the spin box; only Save writes it for the drive.
        spnReadOffset_->setValue(static_cast<int>(probe.detection.offset));
        text += QStringLiteral(" \"Save\" keeps it for this drive.");
    }
    lblDetectResult_->setText(text);
    UpdateOffsetEnabled();
}

void TfrmOP::reject() {
    // The detection or probe reads the drive; closing now would let a rip start on it.
    if (ReadingDrive()) return;
    QDialog::reject();
}

void TfrmOP::LoadFromStore() {
    try {
        // Each read may throw. The catch below then leaves the remaining controls as they were.
        chkEjectCD_->setChecked(ReadBoolSetting(SettingKey::EjectCD));
        chkSaveTitle_->setChecked(ReadBoolSetting(SettingKey::SaveTitle));
        chkAutoCPU_->setChecked(ReadBoolSetting(SettingKey::AutoCPU));
        chkWizard_->setChecked(ReadBoolSetting(SettingKey::AutoWizard));
        // With the box checked, its toggled handler sets the policy to Refuse here; the file
        // choices shown below may then set it again.
        chkOverRide_->setChecked(ReadBoolSetting(SettingKey::RefuseOverwrite));
        const TDiscLookupChoices lookup = ReadDiscLookupChoices();
        chkLookUpOnline_->setChecked(lookup.Online);
        // The fields hold what is stored, the address in use shown where
        // nothing is: an address from the environment is never saved.
        ShowServiceUrl(*edtMusicBrainzUrl_, SettingKey::MusicBrainzUrl, lookup.MusicBrainzUrl);
        ShowServiceUrl(*edtGnudbUrl_, SettingKey::GnudbUrl, lookup.GnudbUrl);
        edtGnudbEmail_->setText(lookup.GnudbEmail);
        const TVerificationChoices verification = ReadVerificationChoices();
        chkAccurateRip_->setChecked(verification.AccurateRip);
        ShowServiceUrl(*edtAccurateRipUrl_, SettingKey::AccurateRipUrl, verification.AccurateRipUrl);
        // Set directly, because the toggled links above do not run when the checked state stays
        // the same.
        edtAccurateRipUrl_->setEnabled(verification.AccurateRip);
        chkCtdb_->setChecked(verification.Ctdb);
        ShowServiceUrl(*edtCtdbUrl_, SettingKey::CtdbUrl, verification.CtdbUrl);
        edtCtdbUrl_->setEnabled(verification.Ctdb);
        chkTestAndCopy_->setChecked(verification.TestAndCopy);
        // findData maps the stored mode's name to its item; a name with no item gives -1, which
        // leaves no item selected.
        cboReadMode_->setCurrentIndex(cboReadMode_->findData(QString::fromLatin1(RipReadModeName(verification.ReadMode))));
        ShowServiceUrl(*edtCoverArtUrl_, SettingKey::CoverArtUrl, lookup.CoverArtUrl);
        const TRipFileChoices files = ReadFileChoices();
        // A policy change here emits ExistingPolicyChanged, which sets the overwrite box to match.
        // The stored file policy then decides the box over the RefuseOverwrite value read above.
        files_->Show(files);
        structure_->Show(files);
        UpdateSliderEnabled();
        if (chkAutoCPU_->isChecked()) return;  // the slider stays at 1

        const QString interval = ReadSetting(SettingKey::CpuInterval);
        // A missing setting puts the slider at its default. A present one must parse as an
        // integer: "2" moves the slider to 2, "7" is clamped to 3 by the slider's range, and
        // "fast" throws and leaves the slider where it was.
        if (interval == QLatin1String(MissingText)) {
            tbCPUage_->setValue(SettingDefault::CpuInterval);
            return;
        }
        bool isNumber = false;
        const int position = interval.toInt(&isNumber);
        if (!isNumber) throw ESettingsError(("'" + interval + "' is not a valid integer value").toStdString());
        tbCPUage_->setValue(position);
    } catch (const std::exception& e) {
        // The dialog is created all the same, with what was read so far.
        dialogs_.ShowError(nullptr, QString::fromStdString(e.what()));
    }
}

// Auto disables the slider, but its value is kept and still saved as CpuInterval.
void TfrmOP::UpdateSliderEnabled() { tbCPUage_->setEnabled(!chkAutoCPU_->isChecked()); }

void TfrmOP::Save() {
    try {
        // These four settings are written even when the Choices call below throws. The rest, and
        // the closing of the dialog, wait until it succeeds.
        WriteBoolSetting(SettingKey::EjectCD, chkEjectCD_->isChecked());
        WriteBoolSetting(SettingKey::SaveTitle, chkSaveTitle_->isChecked());
        WriteBoolSetting(SettingKey::AutoCPU, chkAutoCPU_->isChecked());
        WriteBoolSetting(SettingKey::AutoWizard, chkWizard_->isChecked());
        TRipFileChoices files = files_->Choices();  // refuses a template or a picture that cannot be used
        // The structure group fills its part of the same choices, which are then written together
        // at the end.
        structure_->ApplyTo(files);
        WriteBoolSetting(SettingKey::RefuseOverwrite, chkOverRide_->isChecked());
        WriteSetting(SettingKey::CpuInterval, QString::number(tbCPUage_->value()));
        WriteDiscLookupChoices({chkLookUpOnline_->isChecked(), edtMusicBrainzUrl_->text(), edtGnudbUrl_->text(),
                                edtGnudbEmail_->text(), edtCoverArtUrl_->text()});
        WriteVerificationChoices(
            {chkAccurateRip_->isChecked(), edtAccurateRipUrl_->text(), chkCtdb_->isChecked(), edtCtdbUrl_->text(),
             chkTestAndCopy_->isChecked(),
             RipReadModeFromName(cboReadMode_->currentData().toString().toStdString()).value_or(TRipReadMode::Auto)});
        // A drive gets an entry once its offset is other than the one it reads as.
        if (!shownDrive_.empty() && spnReadOffset_->value() != verify::StoredReadOffset(shownDrive_).value_or(0))
            verify::StoreReadOffset(shownDrive_, spnReadOffset_->value());
        WriteFileChoices(files);
        ripSession_->Save();
        // Reached only when every write succeeded; any exception keeps the dialog open with the
        // error shown.
        accept();
    } catch (const std::exception& e) {
        dialogs_.ShowError(this, QString::fromStdString(e.what()));
    }
}
