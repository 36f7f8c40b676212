#include "RipSessionGroup.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QThread>

#include "NamedWidgets.h"
#include "RipSessionSettings.h"
#include "rip/RipFormat.h"

namespace {

// More tracks at once than twice the cores only costs memory.
int MostJobs() { return std::max(2, 2 * QThread::idealThreadCount()); }

}  // namespace

TRipSessionGroup::TRipSessionGroup(QWidget* parent)
    : QGroupBox(QStringLiteral("Rip session"), parent), spnJobs_(new QSpinBox) {
    setObjectName(QStringLiteral("grpRipSession"));
    spnJobs_->setObjectName(QStringLiteral("spnJobs"));
    spnJobs_->setRange(1, MostJobs());
    spnJobs_->setToolTip(QStringLiteral("How many tracks are encoded at once; 1 rips one track after another"));
    auto* formats = new QHBoxLayout;
    for (const TRipFormat& format : RipFormats()) {
        const QString caption = QString::fromStdString(format.Caption);
        QCheckBox* box = NamedCheckBox(caption, QStringLiteral("chkAlsoRipTo") + QString::fromStdString(format.Name));
        box->setEnabled(static_cast<bool>(format.Make));
        formats->addWidget(box);
        chkAlsoRipTo_.push_back(box);
    }
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Tracks at once"), spnJobs_);
    form->addRow(QStringLiteral("Also rip to"), formats);
    LoadFromStore();
}

void TRipSessionGroup::LoadFromStore() {
    spnJobs_->setValue(StoredRipJobs());
    const QStringList also = StoredAlsoRipTo();
    for (QCheckBox* box : chkAlsoRipTo_) box->setChecked(also.contains(box->text()));
}

void TRipSessionGroup::Save() {
    QStringList also;
    for (const QCheckBox* box : chkAlsoRipTo_)
        if (box->isChecked()) also.append(box->text());
    StoreRipSession(spnJobs_->value(), also);
}
