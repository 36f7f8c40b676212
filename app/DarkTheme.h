// The application's look: Qt's Fusion style with a dark palette, and toolbar
// icons from the desktop theme with the style's own pictures as fallback.
#pragma once

#include <QIcon>
#include <QStyle>

class QApplication;

void ApplyDarkFusion(QApplication& application);

// The theme icon `themeName`, or the style's `fallback` when the desktop
// theme has none.
QIcon ThemeIcon(const char* themeName, QStyle::StandardPixmap fallback);
