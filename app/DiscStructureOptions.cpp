#include "DiscStructureOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <algorithm>
#include <iterator>

#include "NamedWidgets.h"

namespace {

// In the order of the list's entries.
const TRipGapMode kGapModes[] = {TRipGapMode::Appended, TRipGapMode::Prepended, TRipGapMode::Omitted};

}  // namespace

TDiscStructureOptions::TDiscStructureOptions(QWidget* parent)
    : QGroupBox(QStringLiteral("Disc structure"), parent),
      chkCueSheet_(NamedCheckBox(QStringLiteral("Write a cue sheet"), QStringLiteral("chkCueSheet"))),
      cbGaps_(new QComboBox),
      chkWholeDisc_(NamedCheckBox(QStringLiteral("Whole disc in one file"), QStringLiteral("chkWholeDisc"))),
      chkDeemphasis_(NamedCheckBox(QStringLiteral("De-emphasise tracks with pre-emphasis"),
                                   QStringLiteral("chkDeemphasis"))) {
    setObjectName(QStringLiteral("grpDiscStructure"));
    cbGaps_->setObjectName(QStringLiteral("cbGaps"));
    cbGaps_->addItems({QStringLiteral("Appended to the previous track"), QStringLiteral("Prepended to the next track"),
                       QStringLiteral("Left out")});
    cbGaps_->setToolTip(QStringLiteral("Where the gap before each track (its index 00) goes"));
    chkCueSheet_->setToolTip(QStringLiteral("A cue sheet of the ripped files beside them, which opens as a disc image"));
    chkWholeDisc_->setToolTip(QStringLiteral("One file of every audio track, with its cue sheet"));
    chkDeemphasis_->setToolTip(QStringLiteral("Undoes the 50/15 µs pre-emphasis of the tracks flagged with it"));

    auto* form = new QFormLayout(this);
    form->addRow(chkCueSheet_);
    form->addRow(QStringLiteral("Gaps:"), cbGaps_);
    form->addRow(chkWholeDisc_);
    form->addRow(chkDeemphasis_);

    connect(chkWholeDisc_, &QCheckBox::toggled, this, &TDiscStructureOptions::UpdateEnabled);
    Show(TRipFileChoices{});
}

void TDiscStructureOptions::Show(const TRipFileChoices& choices) {
    chkCueSheet_->setChecked(choices.CueSheet);
    cbGaps_->setCurrentIndex(static_cast<int>(std::find(std::begin(kGapModes), std::end(kGapModes), choices.Gaps) -
                                              std::begin(kGapModes)));
    chkWholeDisc_->setChecked(choices.WholeDisc);
    chkDeemphasis_->setChecked(choices.Deemphasis);
    UpdateEnabled();
}

void TDiscStructureOptions::ApplyTo(TRipFileChoices& choices) const {
    choices.CueSheet = chkCueSheet_->isChecked();
    choices.Gaps = kGapModes[std::max(0, cbGaps_->currentIndex())];
    choices.WholeDisc = chkWholeDisc_->isChecked();
    choices.Deemphasis = chkDeemphasis_->isChecked();
}

void TDiscStructureOptions::UpdateEnabled() {
    cbGaps_->setEnabled(!chkWholeDisc_->isChecked());
    chkDeemphasis_->setEnabled(!chkWholeDisc_->isChecked());
}
