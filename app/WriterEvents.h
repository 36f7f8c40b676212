// One handler for the events of all five writers. A writer raises its events
// on its worker thread (and a failed start on the caller's thread, inside
// `Run`). Each event is put on one queue under a mutex and a queued call
// drains the queue on the GUI thread, so the controller sees every writer's
// events there, in the order they were raised. The mutex (not only Qt's
// event posting) orders the hand-over, which keeps it visible to
// ThreadSanitizer. The percentage is read when the progress event is
// raised, so the done event that follows always sees the final value.
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

class TACSOutput;
class TRipController;

class TWriterEvents : public QObject {
    Q_OBJECT
public:
    // The controller must outlive every bound writer's worker.
    explicit TWriterEvents(TRipController& controller, QObject* parent = nullptr);

    void Bind(TACSOutput& writer);

private:
    // Any thread.
    void Post(std::function<void()> event);
    // GUI thread: handles every pending event in order.
    Q_INVOKABLE void Drain();

    TRipController& controller_;
    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;  // guarded by mutex_
};
