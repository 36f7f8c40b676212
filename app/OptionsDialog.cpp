#include "OptionsDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "DiscLookupSettings.h"
#include "NamedWidgets.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "UserDialogs.h"

TfrmOP::TfrmOP(TUserDialogs& dialogs, QWidget* parent)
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
      edtGnudbEmail_(new QLineEdit) {
    setObjectName(QStringLiteral("frmOP"));
    setWindowTitle(QStringLiteral("Option"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(332, 463);

    tbCPUage_->setObjectName(QStringLiteral("tbCPUage"));
    tbCPUage_->setRange(1, 3);
    tbCPUage_->setValue(1);
    tbCPUage_->setFixedWidth(179);
    tbCPUage_->setTickPosition(QSlider::TicksBelow);
    chkSaveTitle_->setEnabled(false);
    chkSaveTitle_->setVisible(false);

    auto* cpuRow = new QHBoxLayout;
    cpuRow->addWidget(new QLabel(QStringLiteral("CPU usage")));
    cpuRow->addWidget(chkAutoCPU_);
    cpuRow->addStretch();

    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("btnSave"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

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
    auto* lookup = new QGroupBox(QStringLiteral("Disc lookup"));
    auto* lookupForm = new QFormLayout(lookup);
    lookupForm->addRow(chkLookUpOnline_);
    lookupForm->addRow(QStringLiteral("MusicBrainz:"), edtMusicBrainzUrl_);
    lookupForm->addRow(QStringLiteral("gnudb:"), edtGnudbUrl_);
    lookupForm->addRow(QStringLiteral("gnudb e-mail:"), edtGnudbEmail_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(lookup);
    layout->addLayout(buttons);

    connect(chkAutoCPU_, &QCheckBox::toggled, this, &TfrmOP::UpdateSliderEnabled);
    connect(save, &QPushButton::clicked, this, &TfrmOP::Save);
    // Cancel and the close button both close without writing.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    LoadFromStore();
}

void TfrmOP::LoadFromStore() {
    try {
        chkEjectCD_->setChecked(ReadBoolSetting(SettingKey::EjectCD));
        chkSaveTitle_->setChecked(ReadBoolSetting(SettingKey::SaveTitle));
        chkAutoCPU_->setChecked(ReadBoolSetting(SettingKey::AutoCPU));
        chkWizard_->setChecked(ReadBoolSetting(SettingKey::AutoWizard));
        chkOverRide_->setChecked(ReadBoolSetting(SettingKey::RefuseOverwrite));
        const TDiscLookupChoices lookup = ReadDiscLookupChoices();
        chkLookUpOnline_->setChecked(lookup.Online);
        edtMusicBrainzUrl_->setText(lookup.MusicBrainzUrl);
        edtGnudbUrl_->setText(lookup.GnudbUrl);
        edtGnudbEmail_->setText(lookup.GnudbEmail);
        UpdateSliderEnabled();
        if (chkAutoCPU_->isChecked()) return;  // the slider stays at 1

        const QString interval = ReadSetting(SettingKey::CpuInterval);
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

void TfrmOP::UpdateSliderEnabled() { tbCPUage_->setEnabled(!chkAutoCPU_->isChecked()); }

void TfrmOP::Save() {
    try {
        WriteBoolSetting(SettingKey::EjectCD, chkEjectCD_->isChecked());
        WriteBoolSetting(SettingKey::SaveTitle, chkSaveTitle_->isChecked());
        WriteBoolSetting(SettingKey::AutoCPU, chkAutoCPU_->isChecked());
        WriteBoolSetting(SettingKey::AutoWizard, chkWizard_->isChecked());
        WriteBoolSetting(SettingKey::RefuseOverwrite, chkOverRide_->isChecked());
        WriteSetting(SettingKey::CpuInterval, QString::number(tbCPUage_->value()));
        WriteDiscLookupChoices({chkLookUpOnline_->isChecked(), edtMusicBrainzUrl_->text(), edtGnudbUrl_->text(),
                                edtGnudbEmail_->text()});
        accept();
    } catch (const std::exception& e) {
        dialogs_.ShowError(this, QString::fromStdString(e.what()));
    }
}
