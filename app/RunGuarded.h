// The one place that wraps every handler of a user action or a component
// event: an error it raises is shown in the application's error box instead
// of escaping into Qt's event loop.
#pragma once

#include <QString>
#include <exception>
#include <utility>

#include "UserDialogs.h"

template <class Handler>
void RunGuarded(TUserDialogs& dialogs, QWidget* parent, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        dialogs.ShowError(parent, QString::fromUtf8(e.what()));
    }
}
