#include "RipSessionSettings.h"

#include "SettingKeys.h"
#include "SettingsStore.h"
#include "rip/RipFormat.h"

int StoredRipJobs() {
    bool isNumber = false;
    const int jobs = ReadSetting(SettingKey::RipJobs).toInt(&isNumber);
    return isNumber && jobs >= 1 ? jobs : SettingDefault::RipJobs;
}

QStringList StoredAlsoRipTo() {
    const QString stored = ReadSetting(SettingKey::AlsoRipTo);
    if (stored == QLatin1String(MissingText)) return {};
    const QStringList named = stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList captions;
    for (const TRipFormat& format : RipFormats()) {
        const QString caption = QString::fromStdString(format.Caption);
        if (named.contains(caption)) captions.append(caption);
    }
    return captions;
}

void StoreRipSession(int jobs, const QStringList& alsoRipTo) {
    WriteSetting(SettingKey::RipJobs, QString::number(jobs));
    WriteSetting(SettingKey::AlsoRipTo, alsoRipTo.join(QLatin1Char(',')));
}
