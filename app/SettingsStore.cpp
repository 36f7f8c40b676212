#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include "SettingKeys.h"

namespace {

constexpr char kOrganisation[] = "Bramwick";
constexpr char kApplication[] = "Tarnhollow";

// Every access, a read too, creates the store when it does not exist yet, so
// that the first run leaves an empty store behind. A store that cannot be
// created reads as empty; writes then fail on their own.
void CreateStoreIfMissing(const QSettings& settings) {
#ifndef Q_OS_WIN  // the native store there is the registry, created by QSettings itself
    const QFileInfo file(settings.fileName());
    if (file.exists())
        return;
    QDir().mkpath(file.absolutePath());
    QFile(file.absoluteFilePath()).open(QIODevice::WriteOnly);
#else
    Q_UNUSED(settings);
#endif
}

// One opened store for the span of one call; QSettings re-reads the file
// when it changed since the last access, so nothing stale is ever returned.
class TStoreAccess {
public:
    TStoreAccess() : settings_(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication) {
        CreateStoreIfMissing(settings_);
    }

    QVariant Read(const QString& name) const { return settings_.value(name); }

    void Write(const QString& name, const QVariant& value) {
        settings_.setValue(name, value);
        settings_.sync();
        if (settings_.status() != QSettings::NoError)
            throw ESettingsError(QStringLiteral("Failed to set data for '%1'").arg(name).toStdString());
    }

private:
    QSettings settings_;
};

ESettingsError WrongType(const QString& name) {
    return ESettingsError(QStringLiteral("Invalid data type for '%1'").arg(name).toStdString());
}

// A flag is a 32-bit integer. The file store keeps no types, so there an
// integer is a text that parses as one.
bool ToFlag(const QVariant& value, const QString& name) {
    bool isInteger = false;
    const qlonglong number = value.toLongLong(&isInteger);
    const bool integerType = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Int ||
                             value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::LongLong ||
                             value.typeId() == QMetaType::ULongLong;
    if (!integerType || !isInteger || number < INT32_MIN || number > UINT32_MAX)
        throw WrongType(name);
    return number != 0;
}

}  // namespace

QString ReadSetting(const QString& name) {
    const QVariant value = TStoreAccess().Read(name);
    if (!value.isValid())
        return QString::fromLatin1(MissingText);
    if (value.typeId() != QMetaType::QString)
        throw WrongType(name);
    return value.toString();
}

bool ReadBoolSetting(const QString& name) {
    const QVariant value = TStoreAccess().Read(name);
    return value.isValid() && ToFlag(value, name);
}

void WriteSetting(const QString& name, const QString& value) {
    TStoreAccess().Write(name, value);
}

void WriteBoolSetting(const QString& name, bool value) {
    TStoreAccess().Write(name, value ? 1 : 0);
}

QString EnsureTrailingBackslash(const QString& path) {
    const QChar separator = QDir::separator();
    return path.endsWith(separator) ? path : path + separator;
}
