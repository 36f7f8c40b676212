// One handler for the events of all five writers. A writer raises its events
// on its worker thread (and a failed start on the caller's thread, inside
// `Run`); each is carried to the GUI thread as a queued call on the
// controller, so one writer's events are handled there in the order raised.
// The percentage is read when the progress event is raised, so the done
// event that follows always sees the final value.
#pragma once

class TACSOutput;
class TRipController;

void BindWriterEvents(TACSOutput& writer, TRipController& controller);
