// One handler for the events of all five writers. A writer raises its events
// on its worker thread (and a failed start on the caller's thread, inside
// `Run`). Each event goes through one TGuiCallQueue, so the controller sees
// every writer's events on the GUI thread, in the order they were raised.
// The percentage is read when the progress event is raised, so the done
// event that follows always sees the final value.
#pragma once

#include <QObject>

#include "GuiCallQueue.h"

class TACSOutput;
class TRipController;

class TWriterEvents : public QObject {
    Q_OBJECT
public:
    // The controller must outlive every bound writer's worker.
    explicit TWriterEvents(TRipController& controller, QObject* parent = nullptr);

    void Bind(TACSOutput& writer);

private:
    TRipController& controller_;
    TGuiCallQueue events_;
};
