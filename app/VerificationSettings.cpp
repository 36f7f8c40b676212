#include "VerificationSettings.h"

#include "SettingKeys.h"
#include "SettingsStore.h"
#include "verify/AccurateRipClient.h"

TVerificationChoices ReadVerificationChoices() {
    TVerificationChoices choices;
    choices.AccurateRip = ReadSetting(QString::fromLatin1(SettingKey::AccurateRip)) != QLatin1String("0");
    const QString url = ReadSetting(QString::fromLatin1(SettingKey::AccurateRipUrl)).trimmed();
    choices.AccurateRipUrl = url.isEmpty() || url == QLatin1String(MissingText)
                                 ? QString::fromStdString(verify::AccurateRipUrlFromEnvironment())
                                 : url;
    choices.TestAndCopy = ReadBoolSetting(QString::fromLatin1(SettingKey::TestAndCopy));
    return choices;
}

void WriteVerificationChoices(const TVerificationChoices& choices) {
    WriteSetting(QString::fromLatin1(SettingKey::AccurateRip), choices.AccurateRip ? QStringLiteral("1") : QStringLiteral("0"));
    WriteSetting(QString::fromLatin1(SettingKey::AccurateRipUrl), choices.AccurateRipUrl.trimmed());
    WriteBoolSetting(QString::fromLatin1(SettingKey::TestAndCopy), choices.TestAndCopy);
}
