// The "Files" group of the options dialog: the naming template with an
// example file name under it that follows every keystroke, how safe names
// are made, what happens to a file that exists, the playlist and the
// embedded cover.
#pragma once

#include <QGroupBox>

#include "rip/RipFiles.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class TNamingOptions : public QGroupBox {
    Q_OBJECT
public:
    explicit TNamingOptions(QWidget* parent = nullptr);

    void Show(const TRipFileChoices& choices);
    // The choices on screen; throws EACSException when the template is not valid.
    TRipFileChoices Choices() const;

    TExistingFilePolicy ExistingPolicy() const;
    void SetExistingPolicy(TExistingFilePolicy policy);

signals:
    void ExistingPolicyChanged(TExistingFilePolicy policy);

private:
    void UpdateExample();

    QLineEdit* edtNameTemplate_;
    QLabel* lblNameExample_;
    QComboBox* cbSafeNames_;
    QComboBox* cbExistingFiles_;
    QCheckBox* chkPlaylist_;
    QCheckBox* chkEmbedCover_;
};
