#include "ApplicationSetup.h"

#include <QApplication>

#include "AppInfo.h"
#include "DarkTheme.h"

void ConfigureApplication(QApplication& application) {
    QApplication::setApplicationVersion(AppInfo::VersionText);
    QApplication::setDesktopFileName(QStringLiteral("lorvane"));
    ApplyDarkFusion(application);
}
