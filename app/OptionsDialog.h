// The options dialog: eject when the queue is done, the "Auto wizard"
// behaviour of a refused rip, worker pacing, and overwrite protection.
// It reads the settings store once, when it is created, and writes it on
// "Save". It is created once and only hidden when closed, so it shows the
// choices as the user last left them, saved or not.
#pragma once

#include <QDialog>

class QCheckBox;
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
};
