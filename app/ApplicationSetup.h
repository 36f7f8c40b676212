// What start-up sets on the application before the first window is made.
#pragma once

class QApplication;

// The version, the desktop entry and the look. No display name is set: Qt
// would append it to every window's caption (" — Lorvane") on X11 and
// Wayland, and each window's caption is its own exact text.
void ConfigureApplication(QApplication& application);
