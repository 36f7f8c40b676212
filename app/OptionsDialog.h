// The options dialog: eject when the queue is done, the "Auto wizard"
// behaviour of a refused rip, worker pacing, overwrite protection, the
// disc lookup (online or not, the servers, gnudb's e-mail address) and rip
// verification (AccurateRip on or off and its address, Test & Copy, and the
// read offset of the chosen drive with its "Detect" button), the files of a
// rip (TNamingOptions), the disc's structure in them (TDiscStructureOptions:
// cue sheet, gaps, whole disc, de-emphasis) and the rip session
// (RipSessionGroup.h).
// It reads the settings store once, when it is created, and writes it on
// "Save". It is created once and only hidden when closed, so it shows the
// choices as the user last left them, saved or not; the read offset is read
// again whenever the dialog opens for another drive than last time.
//
// "Detect" finds the drive's offset on a worker thread with its own CD input
// (the window stays usable); while it reads the disc the dialog cannot be
// closed, so no rip can start on the same drive meanwhile. Beside the offset
// the dialog shows what the drive probe found (C2, audio cache, overread):
// the stored findings, or, when none are stored, a probe run the same way
// (its findings are then stored).
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "WorkerJobs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class TCDIn;
class TDiscStructureOptions;
class TNamingOptions;
class TRipSessionGroup;
class TUserDialogs;
namespace verify {
struct DriveOffsetProbe;
}

// What the dialog asks the window about the drive whose offset it shows.
struct TOffsetDrive {
    TCDIn* Cd;                           // the window's CD input; its current drive is the chosen one
    std::function<bool()> DriveChosen;  // a drive is chosen in the drive list
    std::function<bool()> Ripping;      // the rip queue is running
};

class TfrmOP : public QDialog {
    Q_OBJECT
public:
    TfrmOP(TUserDialogs& dialogs, TOffsetDrive drive, QWidget* parent = nullptr);

    bool Detecting() const { return detecting_; }
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildVerificationGroup();
    void LoadFromStore();
    void UpdateSliderEnabled();
    // Shows the chosen drive's stored offset when the drive changed.
    void ShowDrive();
    void UpdateOffsetEnabled();
    // The probe's findings for the shown drive: stored ones, or a probe.
    void ShowDriveFacts();
    void ProbeFinished(const std::string& drive, const std::string& text);
    // The drive is read (offset detection or probe): the dialog stays open.
    bool ReadingDrive() const { return detecting_ || probing_; }
    void Detect();
    void DetectionFinished(const verify::DriveOffsetProbe& probe);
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
    QLineEdit* edtCoverArtUrl_;
    TNamingOptions* files_;
    TDiscStructureOptions* structure_;
    QCheckBox* chkAccurateRip_;
    QLineEdit* edtAccurateRipUrl_;
    QCheckBox* chkCtdb_;
    QLineEdit* edtCtdbUrl_;
    QCheckBox* chkTestAndCopy_;
    QComboBox* cboReadMode_;
    QLabel* lblOffsetDrive_;
    QLabel* lblDriveFacts_;
    QSpinBox* spnReadOffset_;
    QPushButton* btnDetect_;
    QLabel* lblDetectResult_;
    QPushButton* btnSave_;
    QPushButton* btnCancel_;

    TOffsetDrive drive_;
    std::string shownDrive_;  // the drive whose offset is shown; empty: none
    bool detecting_ = false;
    bool probing_ = false;
    // Last: its destructor waits for a detection still reading.
    TWorkerJobs jobs_;
    TRipSessionGroup* ripSession_;
};
