// The options dialog: eject when the queue is done, the "Auto wizard"
// behaviour of a refused rip, worker pacing, overwrite protection, and the
// disc lookup (online or not, the servers, gnudb's e-mail address).
// It reads the settings store once, when it is created, and writes it on
// "Save". It is created once and only hidden when closed, so it shows the
// choices as the user last left them, saved or not.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSlider;
class TUserDialogs;

class TfrmOP : public QDialog {
    Q_OBJECT
public:
    TfrmOP(TUserDialogs& dialogs, QWidget* parent = nullptr);

private:
    void LoadFromStore();
    void UpdateSliderEnabled();
    void Save();

    TUserDialogs& dialogs_;
    QCheckBox* chkEjectCD_;
    QCheckBox* chkWizard_;
    QCheckBox* chkAutoCPU_;
    QSlider* tbCPUage_;
    QCheckBox* chkOverRide_;
    QCheckBox* chkSaveTitle_;
    QCheckBox* chkLookUpOnline_;
    QLineEdit* edtMusicBrainzUrl_;
    QLineEdit* edtGnudbUrl_;
    QLineEdit* edtGnudbEmail_;
};
