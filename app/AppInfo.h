// Names, version and addresses the windows show. The home page and the
// support address are settings of the build (see app/CMakeLists.txt).
#pragma once

#include <QString>

namespace AppInfo {

inline const QString ProductName = QStringLiteral("Lorvane");
inline const QString VersionText = QStringLiteral("1.0.1.1026");
inline const QString MainTitle = ProductName + QLatin1Char(' ') + VersionText;
inline const QString MakerNotice = QStringLiteral("Copyright (C) 2026 Bramwick. Free to use and share.");

#ifndef LORVANE_HOME_PAGE
#define LORVANE_HOME_PAGE "https://bramwick.example.org/lorvane"
#endif
#ifndef LORVANE_SUPPORT_MAIL
#define LORVANE_SUPPORT_MAIL "support@bramwick.example.org"
#endif

inline const QString HomePage = QStringLiteral(LORVANE_HOME_PAGE);
inline const QString SupportMail = QStringLiteral(LORVANE_SUPPORT_MAIL);

}  // namespace AppInfo
