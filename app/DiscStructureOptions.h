// The "Disc structure" group of the options dialog: a cue sheet written with
// each rip, where each track's gap goes, the whole disc in one file, and the
// de-emphasis of tracks mastered with pre-emphasis. Where the gaps go and
// de-emphasis work track by track, so they rest while the whole disc is
// chosen.
#pragma once

#include <QGroupBox>

#include "rip/RipFiles.h"

class QCheckBox;
class QComboBox;

class TDiscStructureOptions : public QGroupBox {
    Q_OBJECT
public:
    explicit TDiscStructureOptions(QWidget* parent = nullptr);

    void Show(const TRipFileChoices& choices);
    // Puts the choices on screen into `choices` (CueSheet, Gaps, WholeDisc, Deemphasis).
    void ApplyTo(TRipFileChoices& choices) const;

private:
    void UpdateEnabled();

    QCheckBox* chkCueSheet_;
    QComboBox* cbGaps_;
    QCheckBox* chkWholeDisc_;
    QCheckBox* chkDeemphasis_;
};
