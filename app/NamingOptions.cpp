/*
 * Builds the "Files" group box, whose controls mirror a TRipFileChoices. Show copies a choices
 * value onto the controls, and Choices reads them back, checking the template and the cover
 * picture on the way. The two combo boxes map to their enum values by position in kPresets and
 * kPolicies, so those arrays and the item lists must stay in the same order. Each template edit or
 * preset change expands the template again against a fixed example disc and track to refresh the
 * example label. Every change of the existing-file combo is re-emitted as ExistingPolicyChanged.
 */
#include "NamingOptions.h"

#include <QAction>
#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "DarkTheme.h"
#include "NamedWidgets.h"
#include "UserDialogs.h"
#include "tags/CoverArt.h"

namespace {

// The disc the example name is made for: a title with a "/" and an accent
// shows what the preset does with them.
TDiscTagValues ExampleDisc() {
    TDiscTagValues disc;
    disc.Album = "Lanterns at Low Tide";
    disc.AlbumArtist = "The Quiet Harbour";
    disc.Date = "2024-03-15";
    disc.DiscNumber = 1;
    return disc;
}

TTrackTagValues ExampleTrack() {
    TTrackTagValues track;
    track.TrackNumber = 3;
    track.Title = "Pier Lights / Café";
    return track;
}

// Indexed by combo position: kPresets[i] is the i-th item of cbSafeNames_ and kPolicies[i] the
// i-th of cbExistingFiles_. For example, index 2 of cbExistingFiles_ ("Add " (2)"") is Rename.
// Reordering one list without the other changes what each item means.
const TSafeNamePreset kPresets[] = {TSafeNamePreset::Linux, TSafeNamePreset::Portable, TSafeNamePreset::Ascii};
const TExistingFilePolicy kPolicies[] = {TExistingFilePolicy::Refuse, TExistingFilePolicy::Skip,
                                         TExistingFilePolicy::Rename, TExistingFilePolicy::Overwrite};

}  // namespace

TNamingOptions::TNamingOptions(TUserDialogs& dialogs, QWidget* parent)
    : QGroupBox(QStringLiteral("Files"), parent),
      dialogs_(dialogs),
      edtNameTemplate_(new QLineEdit),
      lblNameExample_(new QLabel),
      cbSafeNames_(new QComboBox),
      cbExistingFiles_(new QComboBox),
      chkPlaylist_(NamedCheckBox(QStringLiteral("Write a playlist (M3U8)"), QStringLiteral("chkPlaylist"))),
      chkEmbedCover_(NamedCheckBox(QStringLiteral("Embed the cover in the files"), QStringLiteral("chkEmbedCover"))),
      edtCoverPicture_(new QLineEdit) {
    setObjectName(QStringLiteral("grpFiles"));
    edtNameTemplate_->setObjectName(QStringLiteral("edtNameTemplate"));
    edtNameTemplate_->setToolTip(QStringLiteral(
        "Fields: %artist% %albumartist% %album% %year% %track% %disc% %title%; \"/\" makes folders"));
    lblNameExample_->setObjectName(QStringLiteral("lblNameExample"));
    lblNameExample_->setWordWrap(true);
    cbSafeNames_->setObjectName(QStringLiteral("cbSafeNames"));
    cbSafeNames_->addItems({QStringLiteral("Linux (only \"/\" replaced)"),
                            QStringLiteral("Portable (Windows, FAT, Samba)"), QStringLiteral("ASCII only")});
    cbExistingFiles_->setObjectName(QStringLiteral("cbExistingFiles"));
    cbExistingFiles_->addItems({QStringLiteral("Refuse the rip"), QStringLiteral("Skip the track"),
                                QStringLiteral("Add \" (2)\""), QStringLiteral("Overwrite")});

    edtCoverPicture_->setObjectName(QStringLiteral("edtCoverPicture"));
    edtCoverPicture_->setPlaceholderText(QStringLiteral("the release's front cover"));
    edtCoverPicture_->setToolTip(QStringLiteral("A JPEG or PNG picture used as the cover instead of a looked-up one"));
    QAction* browse = edtCoverPicture_->addAction(ThemeIcon("document-open", QStyle::SP_DialogOpenButton),
                                                  QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("btnBrowseCover"));
    browse->setToolTip(QStringLiteral("Choose the cover picture"));
    // The browse action sits inside the field at its trailing end, and its click is handled by
    // BrowseCoverPicture.
    connect(browse, &QAction::triggered, this, &TNamingOptions::BrowseCoverPicture);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Name:"), edtNameTemplate_);
    form->addRow(QString(), lblNameExample_);
    form->addRow(QStringLiteral("Safe names:"), cbSafeNames_);
    form->addRow(QStringLiteral("Existing file:"), cbExistingFiles_);
    form->addRow(chkPlaylist_);
    form->addRow(chkEmbedCover_);
    form->addRow(QStringLiteral("Cover picture:"), edtCoverPicture_);

    // Connected before the closing Show call, so that call already fills the example label.
    connect(edtNameTemplate_, &QLineEdit::textChanged, this, &TNamingOptions::UpdateExample);
    connect(cbSafeNames_, &QComboBox::currentIndexChanged, this, &TNamingOptions::UpdateExample);
    // Fires for any index change, including those made by Show and SetExistingPolicy, not only for
    // the user's choices.
    connect(cbExistingFiles_, &QComboBox::currentIndexChanged, this,
            [this] { emit ExistingPolicyChanged(ExistingPolicy()); });
    // The group starts from default choices until its owner calls Show with stored ones.
    Show(TRipFileChoices{});
}

void TNamingOptions::Show(const TRipFileChoices& choices) {
    edtNameTemplate_->setText(QString::fromStdString(choices.NameTemplate));
    // std::find gives the preset's position in kPresets, which is also its item index; for
    // example, Portable gives 1.
    cbSafeNames_->setCurrentIndex(static_cast<int>(std::find(std::begin(kPresets), std::end(kPresets), choices.SafeNames) -
                                                   std::begin(kPresets)));
    SetExistingPolicy(choices.Existing);
    chkPlaylist_->setChecked(choices.Playlist);
    chkEmbedCover_->setChecked(choices.EmbedCover);
    edtCoverPicture_->setText(QString::fromStdString(choices.CoverFile));
    // Called directly, so the example is refreshed even when none of the setters above changed a
    // value and so no signal ran.
    UpdateExample();
}

TRipFileChoices TNamingOptions::Choices() const {
    TRipFileChoices choices;
    // Parsing through TNameTemplate throws on a template that is not valid, before anything is
    // returned. What is kept is the template's own Text(), not the raw field contents.
    choices.NameTemplate = TNameTemplate(edtNameTemplate_->text().toStdString()).Text();
    choices.SafeNames = kPresets[std::max(0, cbSafeNames_->currentIndex())];
    choices.Existing = ExistingPolicy();
    choices.Playlist = chkPlaylist_->isChecked();
    choices.EmbedCover = chkEmbedCover_->isChecked();
    // Trimmed, so a field holding only spaces counts as no picture.
    choices.CoverFile = edtCoverPicture_->text().trimmed().toStdString();
    // The loaded picture is discarded; the call matters only for the exception it throws.
    if (!choices.CoverFile.empty()) LoadCoverArt(choices.CoverFile);  // refuses what no rip could use
    return choices;
}

// An index below 0, which a combo reports when no item is current, falls back to kPolicies[0],
// Refuse.
TExistingFilePolicy TNamingOptions::ExistingPolicy() const { return kPolicies[std::max(0, cbExistingFiles_->currentIndex())]; }

void TNamingOptions::SetExistingPolicy(TExistingFilePolicy policy) {
    cbExistingFiles_->setCurrentIndex(
        static_cast<int>(std::find(std::begin(kPolicies), std::end(kPolicies), policy) - std::begin(kPolicies)));
}

void TNamingOptions::BrowseCoverPicture() {
    const QString picture = dialogs_.PickPicture(window());
    // An empty answer from the picker leaves the field as it was.
    if (!picture.isEmpty()) edtCoverPicture_->setText(picture);
}

void TNamingOptions::UpdateExample() {
    try {
        // A bad template or a failed expansion lands in the catch below, which puts the
        // exception's message in the label instead of an example.
        const TNameTemplate nameTemplate(edtNameTemplate_->text().toStdString());
        const TSafeNamePreset preset = kPresets[std::max(0, cbSafeNames_->currentIndex())];
        lblNameExample_->setText(QStringLiteral("e.g. ") +
                                 QString::fromStdString(nameTemplate.Expand(ExampleDisc(), ExampleTrack(), preset, ".flac").string()));
        // Clears the red colour that an earlier error may have left.
        lblNameExample_->setStyleSheet(QString());
    } catch (const EACSException& e) {
        lblNameExample_->setText(QString::fromStdString(e.what()));
        lblNameExample_->setStyleSheet(QStringLiteral("color: #c84632;"));
    }
}
