// The stored choices of the rip session: how many tracks are encoded at
// once, and which formats are written besides the one the rip page chooses.
#pragma once

#include <QStringList>

// At least 1; SettingDefault::RipJobs while missing or not a number.
int StoredRipJobs();
// Captions of the format table, in its order; unknown ones are dropped.
QStringList StoredAlsoRipTo();
void StoreRipSession(int jobs, const QStringList& alsoRipTo);
