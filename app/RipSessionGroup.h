// The options dialog's "Rip session" group: how many tracks are encoded at
// once (a spin box) and "Also rip to" check boxes, one per format, for the
// formats written besides the one the rip page chooses.
#pragma once

#include <QGroupBox>
#include <vector>

class QCheckBox;
class QSpinBox;

class TRipSessionGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRipSessionGroup(QWidget* parent = nullptr);

    void LoadFromStore();
    void Save();

private:
    QSpinBox* spnJobs_;
    std::vector<QCheckBox*> chkAlsoRipTo_;  // in the format table's order
};
