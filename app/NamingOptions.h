// The "Files" group of the options dialog: the naming template with an
// example file name under it that follows every keystroke, how safe names
// are made, what happens to a file that exists, the playlist, the embedded
// cover and the user's own cover picture (a file field with a browse button).
#pragma once

#include <QGroupBox>

#include "rip/RipFiles.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TUserDialogs;

class TNamingOptions : public QGroupBox {
    Q_OBJECT
public:
    explicit TNamingOptions(TUserDialogs& dialogs, QWidget* parent = nullptr);

    void Show(const TRipFileChoices& choices);
    // The choices on screen; throws EACSException when the template is not
    // valid or the cover picture cannot be read or is neither JPEG nor PNG.
    TRipFileChoices Choices() const;

    TExistingFilePolicy ExistingPolicy() const;
    void SetExistingPolicy(TExistingFilePolicy policy);

signals:
    void ExistingPolicyChanged(TExistingFilePolicy policy);

private:
    void UpdateExample();
    void BrowseCoverPicture();

    TUserDialogs& dialogs_;
    QLineEdit* edtNameTemplate_;
    QLabel* lblNameExample_;
    QComboBox* cbSafeNames_;
    QComboBox* cbExistingFiles_;
    QCheckBox* chkPlaylist_;
    QCheckBox* chkEmbedCover_;
    QLineEdit* edtCoverPicture_;
};
