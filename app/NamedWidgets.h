// Small factories for controls that carry their control name as object name,
// so that tests and style sheets find them by it.
#pragma once

#include <QCheckBox>

inline QCheckBox* NamedCheckBox(const QString& caption, const QString& objectName) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(objectName);
    return box;
}
