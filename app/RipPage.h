// The "RipCD" page: the drive list, the output folder and format, the track
// grid and the lower toolbar with the selection commands and the title box.
// It lists drives and tracks from the CD input and tells the CD player which
// drive was chosen; the rip queue itself is TRipController's.
#pragma once

#include <QWidget>

#include "TrackGrid.h"

class QAction;
class QComboBox;
class QLineEdit;
class QToolBar;
class TCDIn;
class TCDPlayer;
class TUserDialogs;

class TRipPage : public QWidget {
    Q_OBJECT
public:
    TRipPage(TCDIn& cdIn, TCDPlayer& player, TUserDialogs& dialogs, QWidget* parent = nullptr);

    // Lists every drive of the CD input; no entry is chosen afterwards.
    void FillDriveList();
    // The user chose drive `index`: select it and list its tracks.
    void SelectDrive(int index);
    // Refills the grid from the disc in the current drive.
    void ListTracks();
    // Puts the chosen folder into the output folder (even while read-only).
    void BrowseFolder();

    void SetBusy(bool busy);

    TTrackGrid& Grid() { return *grid_; }
    bool DriveChosen() const;
    QString OutputFolder() const;
    void SetOutputFolder(const QString& folder);
    QString FormatName() const;
    // Selects `row` as the grid's current row, as a click would.
    void SelectRow(int row);
    int SelectedRow() const { return selectedRow_; }

signals:
    // The output format changed (the main window then refreshes the grid).
    void FormatChanged();

private:
    QWidget* BuildDriveGroup();
    QWidget* BuildHeaderBand();
    QToolBar* BuildLowerToolbar();
    void RowClicked(int row);
    void RowSelected(int row);
    void SaveTitle();
    void ReverseSelect();
    void PlaySelected();
    void PlayPrevious();

    TCDIn& cdIn_;
    TCDPlayer& player_;
    TUserDialogs& dialogs_;

    QComboBox* cbDrive_;
    QLineEdit* edtDes_;
    QComboBox* cbTrack_;
    TTrackGrid* grid_;
    QToolBar* toolBarPaly_;
    QLineEdit* edtTitleName_;

    int selectedRow_ = -1;     // the row last reported by the grid's selection
    int playTrackNumber_ = 0;  // selectedRow_ + 1, for the play items
    int titleRow_ = 0;         // the row whose title the title box edits
};
